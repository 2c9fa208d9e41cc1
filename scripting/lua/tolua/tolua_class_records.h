#pragma once

// The class records, shared by the runtime's own files: a record keeps what
// the runtime trusts about a class apart from the metatables scripts can
// write. Each metatable of a class (its class metatable and the peer and
// value metatables made from it) finds the one record, whose Lua values sit
// in its environment table under these fields.

#include <tolua++.h>

enum tolua_RecordField {
  tolua_UboxField = 1,
  tolua_ClassField,
  tolua_PeerField,
  tolua_ValueField,
  tolua_AcceptedField
};

extern "C" {

// As the published registration of the class named type (and its const form)
// ends: a usertype's record, which a cclass (registered) gives its collector
// and, at its first registration, the runtime's own ubox: its base's (named
// base), else a new one, as the published registration shares them.
void tolua_record_class(lua_State* L, const char* type, const char* base, lua_CFunction collector, int registered);

// The peer or value metatable at derivedIndex, made from the class metatable
// at mtIndex, shares its record, which knows it under field.
void tolua_record_derived(lua_State* L, int mtIndex, int derivedIndex, tolua_RecordField field);

// Leaves the field of the record of the metatable at mtIndex, or nil, on the top.
void tolua_push_record_field(lua_State* L, int mtIndex, tolua_RecordField field);

// The collection event of every class metatable.
int tolua_class_gc_event(lua_State* L);
}
