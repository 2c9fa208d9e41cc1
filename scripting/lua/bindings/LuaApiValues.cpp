// lua_api_values DRAFT OUTPUT: writes the Lua API reference that
// tolua_reference.lua drafted with every "@{expression}" replaced by the value
// the expression has in the engine's Lua state. A constant a package declares
// without a value is the engine's constant of that name, known only to the
// compiler: the running state is the one place that knows them all.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "scripting/lua/bindings/LuaApiValues.h"
#include "scripting/lua/engine/CCLuaEngine.h"

namespace {

bool isExpressionCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

}  // namespace

int main(int argc, char** argv) {
  using namespace cocos2d;
  if (argc != 3) {
    std::fprintf(stderr, "usage: lua_api_values DRAFT OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "lua_api_values: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string draft((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCLuaEngine* engine = CCLuaEngine::defaultEngine();
  CCScriptEngineHolder::sharedManager()->setScriptEngine(engine);
  lua_State* L = engine->getLuaStack()->getLuaState();

  std::string out;
  out.reserve(draft.size());
  size_t from = 0;
  for (size_t at = draft.find("@{"); at != std::string::npos; at = draft.find("@{", from)) {
    size_t end = at + 2;
    while (end < draft.size() && isExpressionCharacter(draft[end])) ++end;
    out.append(draft, from, at - from);
    if (end == at + 2 || end >= draft.size() || draft[end] != '}') {
      out.append("@{");
      from = at + 2;
      continue;
    }
    const std::string expression = draft.substr(at + 2, end - at - 2);
    const std::string value = luaApiValue(L, expression);
    // Left for the reference test to report, with the others of its kind.
    if (value == "nil") std::fprintf(stderr, "lua_api_values: %s has no value in the Lua state\n", expression.c_str());
    out.append(value);
    from = end + 1;
  }
  out.append(draft, from, std::string::npos);

  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCScriptEngineHolder::sharedManager()->setScriptEngine(nullptr);

  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out;
  if (!file.flush()) {
    std::fprintf(stderr, "lua_api_values: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
