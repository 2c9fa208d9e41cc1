#pragma once

#include <cstdint>

#include <tolua++.h>

// The registry through which engine objects and Lua functions cross into Lua:
// one userdata per live object (typed by its dynamic class, rooted until the
// object dies) and integer handler ids for Lua functions that native code keeps.

extern "C" {

// Registry tables "toluafix_refid_ptr_mapping", "toluafix_refid_type_mapping"
// and "toluafix_refid_function_mapping", all empty.
void toluafix_open(lua_State* L);

// The first name given for a hash stays.
void toluafix_add_type_mapping(uint32_t typeHash, const char* type);

// object must be a CCObject. 0 when a userdata was pushed, -1 when nil was.
// The tables key an object by its id, exactly: a number up to 2^53, where
// Lua's numbers stop telling whole numbers apart, a light userdata past it.
int toluafix_push_ccobject(lua_State* L, uint64_t uid, uint64_t* p_refid, void* object, const char* type);
// The same under the type given rather than the dynamic class's; an existing
// userdata of a more derived class comes back as it is.
int toluafix_push_ccobject_as(lua_State* L, uint64_t uid, uint64_t* p_refid, void* object, const char* type);

// 0 removed; -1 id 0, no type recorded or no userdata pointer; -2 no address
// recorded; -3 no userdata in the ubox.
int toluafix_remove_ccobject(lua_State* L, uint64_t refid);
// The same for an object whose own userdata is being collected (its collector
// gives back the last reference): the ubox holds no entry for it any more,
// which logs nothing.
int toluafix_remove_collected_ccobject(lua_State* L, uint64_t refid);

// Handler ids start at 1 and count on for the whole run; past INT_MAX they
// start again from 1, skipping every id still stored, so an id names one
// function while it is stored. 0 when the value is no function.
int toluafix_store_function(lua_State* L, int lo, int def);
// For tests: the next handler id is the first free one after last.
void toluafix_start_handlers_after(int last);
// Pushes the function or nil.
void toluafix_get_function(lua_State* L, int handler);
void toluafix_remove_function(lua_State* L, int handler);

int toluafix_check_function(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
int toluafix_check_table(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
int toluafix_return_index(lua_State* L, int lo, int def);
}
