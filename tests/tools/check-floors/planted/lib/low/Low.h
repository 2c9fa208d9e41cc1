#pragma once

#include "lib/high/High.h"
