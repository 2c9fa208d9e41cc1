-- Run by tolua++5.1 (-L) with -E manifest=FILE -E rules=FILE -E modules=OUT.cpp
-- -E checks=OUT.h. Reads every binding package with tolua++'s own parser (and
-- the rules' additions) and writes what was kept by hand before:
--  * per module, in the opening order of the manifest: its type table (Lua
--    name and run-time type name of the engine class), its class tables in an
--    order where every base comes first, and its open function, which
--    registers both and then opens the module's generated units;
--  * the table of modules;
--  * for the type-map test, the engine class behind every type name.
-- Fails (exit status 1) on a class whose base is declared in a later module
-- or nowhere, a class declared twice, a type used but never declared, or a
-- library folder without a known namespace.

local parameters = _extra_parameters

-- The C++ namespace of each engine library.
local kNamespaces = {
  cocos2dx = {"cocos2d"},
  extensions = {"cocos2d", "extension"},
  CocosDenshion = {"CocosDenshion"},
}

-- Types a package may use without declaring them: the rules turn handler
-- parameters into ids.
local kUndeclaredTypes = {LUA_FUNCTION = true}

dofile(parameters.rules)
local fail = start_package_reader("tolua_modules.lua")

local modules = {}
local headers = {}
do
  local manifest = io.open(parameters.manifest, "r") or fail("cannot read " .. tostring(parameters.manifest))
  for line in manifest:lines() do
    local fields = {}
    for field in (line .. "\t"):gmatch("([^\t]*)\t") do fields[#fields + 1] = field end
    if fields[1] == "unit" and #fields == 4 then
      local last = modules[#modules]
      if not last or last.name ~= fields[2] then
        last = {name = fields[2], units = {}, types = {}, classes = {}}
        modules[#modules + 1] = last
      end
      last.units[#last.units + 1] = {name = fields[3], pkg = fields[4]}
    elseif fields[1] == "header" and #fields == 2 then
      headers[#headers + 1] = fields[2]
    elseif line ~= "" then
      fail("unknown manifest line: " .. line)
    end
  end
  manifest:close()
end

local function identifier(module_name)
  return (module_name:gsub("[^%w]", "_"))
end

local function namespace_of(module_name)
  local library = module_name:match("^([^/]+)")
  return kNamespaces[library] or fail("no namespace known for the library folder " .. library)
end

local function mangle(namespace, name)
  local parts = {}
  for _, n in ipairs(namespace) do
    parts[#parts + 1] = #n .. n
  end
  parts[#parts + 1] = #name .. name
  if #namespace == 0 then return parts[1] end
  return "N" .. table.concat(parts) .. "E"
end

-- Parse every package in order; a declaration belongs to the module whose unit declares it.
local declared = {}
for _, module in ipairs(modules) do
  for _, unit in ipairs(module.units) do
    binding_declarations = {}
    flags.f = unit.pkg
    local ok, message = pcall(function()
      Package(unit.name, unit.pkg):decltype()
    end)
    if not ok then fail(unit.pkg .. ": " .. tostring(message)) end
    for _, declaration in ipairs(binding_declarations) do
      local earlier = declared[declaration.name]
      if earlier then
        fail(declaration.name .. " is declared in " .. earlier.file .. " and again in " .. unit.pkg)
      end
      declaration.module = module
      declared[declaration.name] = declaration
      local namespace = namespace_of(module.name)
      module.types[#module.types + 1] = {
        name = declaration.name,
        engine_name = declaration.engine_name,
        type_name = declaration.engine_name and mangle(namespace, declaration.engine_name) or nil,
        cpp_name = declaration.engine_name and (table.concat(namespace, "::") .. "::" .. declaration.engine_name) or nil,
        namespace = namespace,
        is_struct = declaration.engine_name ~= declaration.name,
      }
      if declaration.kind == "class" then
        module.classes[#module.classes + 1] = declaration
      end
    end
  end
end

-- Every type a unit registers must have its entry somewhere.
for type_name in pairs(_usertype) do
  local plain = type_name:gsub("^const%s+", "")
  if not declared[plain] and not kUndeclaredTypes[plain] then
    fail("the type " .. plain .. " is used but no package declares it (class " .. plain .. "; declares a type)")
  end
end

-- Class tables: bases first. A base from an earlier module is registered already.
local module_index = {}
for i, module in ipairs(modules) do module_index[module] = i end
for _, module in ipairs(modules) do
  local ordered, placed, visiting = {}, {}, {}
  local function place(class)
    if placed[class] then return end
    if visiting[class] then fail("the bases of " .. class.name .. " form a cycle") end
    visiting[class] = true
    if class.base ~= "" then
      local base = declared[class.base]
      if not base or base.kind ~= "class" then
        fail(class.name .. " (" .. class.file .. ") derives from " .. class.base .. ", which no package declares as a class")
      end
      if module_index[base.module] > module_index[module] then
        fail(class.name .. " (" .. module.name .. ") derives from " .. class.base .. " of the later module " ..
             base.module.name .. ": open that module first")
      end
      if base.module == module then place(base) end
    end
    placed[class] = true
    ordered[#ordered + 1] = class
  end
  for _, class in ipairs(module.classes) do place(class) end
  module.ordered = ordered
end

local function quoted(s)
  return '"' .. s .. '"'
end

local function write_file(path, text)
  local file = io.open(path, "w") or fail("cannot write " .. path)
  file:write(text)
  file:close()
end

-- The modules' tables and open functions.
do
  local out = {}
  local function line(...) out[#out + 1] = table.concat({...}) end
  line("// Generated by tolua_modules.lua from the binding packages; do not edit.")
  line("")
  line('#include "scripting/lua/bindings/LuaBindingModules.h"')
  line("")
  for _, module in ipairs(modules) do
    for _, unit in ipairs(module.units) do
      line("TOLUA_API int tolua_", unit.name, "_open(lua_State* tolua_S);")
    end
  end
  line("")
  line("namespace cocos2d {")
  line("")
  line("namespace {")
  for _, module in ipairs(modules) do
    local id = identifier(module.name)
    line("")
    line("// ", module.name)
    line("const LuaBindingType kTypes_", id, "[] = {")
    for _, type in ipairs(module.types) do
      line("    {", quoted(type.name), ", ", type.type_name and quoted(type.type_name) or "nullptr", "},")
    end
    line("};")
    line("")
    line("const LuaBindingClass kClasses_", id, "[] = {")
    for _, class in ipairs(module.ordered) do
      line("    {", quoted(class.name), ", ", quoted(class.base), "},")
    end
    if #module.ordered == 0 then line("    {nullptr, nullptr},") end
    line("};")
    line("")
    line("int open_", id, "(lua_State* L) {")
    line("  luaRegisterBindingTypes(L, kTypes_", id, ", std::size(kTypes_", id, "));")
    if #module.ordered > 0 then
      line("  luaRegisterClassTables(L, kClasses_", id, ", std::size(kClasses_", id, "));")
    end
    for _, unit in ipairs(module.units) do
      line("  tolua_", unit.name, "_open(L);")
    end
    line("  return 1;")
    line("}")
  end
  line("")
  line("}  // namespace")
  line("")
  line("const LuaBindingModule kLuaBindingModules[] = {")
  for _, module in ipairs(modules) do
    local id = identifier(module.name)
    line("    {", quoted(module.name), ", open_", id, ", kTypes_", id, ", std::size(kTypes_", id, ")},")
  end
  line("};")
  line("")
  line("const std::size_t kLuaBindingModuleCount = std::size(kLuaBindingModules);")
  line("")
  line("}  // namespace cocos2d")
  write_file(parameters.modules, table.concat(out, "\n") .. "\n")
end

-- The engine class behind each type name, null where the engine defines none (yet).
do
  local out = {}
  local function line(...) out[#out + 1] = table.concat({...}) end
  line("// Generated by tolua_modules.lua from the binding packages; do not edit.")
  line("#pragma once")
  line("")
  line("#include <type_traits>")
  line("#include <typeinfo>")
  line("")
  for _, header in ipairs(headers) do
    line('#include "', header, '"')
  end
  line("")
  line("// Naming a class that the engine does not define yet declares it, incomplete.")
  for _, module in ipairs(modules) do
    for _, type in ipairs(module.types) do
      if type.cpp_name then
        line("namespace ", table.concat(type.namespace, "::"), " {")
        line(type.is_struct and "struct " or "class ", type.engine_name, ";")
        line("}")
      end
    end
  end
  line("")
  line("namespace cocos2d::testing {")
  line("")
  line("template <typename T, typename = void>")
  line("struct IsDefined : std::false_type {};")
  line("template <typename T>")
  line("struct IsDefined<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};")
  line("")
  line("template <typename T>")
  line("const std::type_info* typeIfDefined() {")
  line("  if constexpr (IsDefined<T>::value) return &typeid(T);")
  line("  return nullptr;")
  line("}")
  line("")
  line("struct LuaBindingTypeCheck {")
  line("  const char* luaName;")
  line("  const char* engineName;")
  line("  const std::type_info* type;")
  line("};")
  line("")
  line("inline const LuaBindingTypeCheck kLuaBindingTypeChecks[] = {")
  for _, module in ipairs(modules) do
    for _, type in ipairs(module.types) do
      if type.cpp_name then
        line("    {", quoted(type.name), ", ", quoted(type.cpp_name), ", typeIfDefined<", type.cpp_name, ">()},")
      end
    end
  end
  line("};")
  line("")
  line("}  // namespace cocos2d::testing")
  write_file(parameters.checks, table.concat(out, "\n") .. "\n")
end

os.exit(0)
