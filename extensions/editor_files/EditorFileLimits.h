#pragma once

namespace cocostudio {

// How deep a reader descends into nested "children" of an editor file; deeper
// nodes are skipped with a log line, so hostile nesting cannot exhaust the stack.
constexpr int kEditorFileMaxDepth = 64;

}  // namespace cocostudio
