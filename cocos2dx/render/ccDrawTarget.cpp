#include "cocos2dx/render/ccDrawTarget.h"

#include <cstddef>
#include <vector>

#include "cocos2dx/scheduler/DirectorContext.h"

namespace cocos2d {

namespace {

struct Entry {
  ccDrawTarget target;
  unsigned ticket = 0;
  // What was bound for this target when another covered it.
  GLint framebuffer = 0;
};

// The screen is always at the bottom; a frame rarely stacks more than a few.
std::vector<Entry>& stack() {
  static std::vector<Entry>* entries = [] {
    auto* made = new std::vector<Entry>();
    made->reserve(16);
    made->push_back(Entry{});
    return made;
  }();
  return *entries;
}

unsigned s_nextTicket = 1;
ccLeftBegunEnder s_leftBegunEnder = nullptr;

// While a clip draws its content the write mask holds its own bit only
// (StencilLayer keeps it so); the covering target gets the whole stencil.
void setClipsAside(const ccDrawTarget& target) {
  if (target.stencilLayer < 0) return;
  glDisable(GL_STENCIL_TEST);
  glStencilMask(~0u);
}

void takeClipsBack(const ccDrawTarget& target) {
  if (target.stencilLayer < 0) return;
  glEnable(GL_STENCIL_TEST);
  glStencilMask(1u << target.stencilLayer);
}

}  // namespace

ccDrawTarget& ccCurrentDrawTarget() { return stack().back().target; }

unsigned ccCurrentDrawTargetTicket() { return stack().back().ticket; }

ccDrawTarget* ccDrawTargetOf(unsigned ticket) {
  std::vector<Entry>& entries = stack();
  for (std::size_t i = entries.size(); i-- > 0;)
    if (entries[i].ticket == ticket) return &entries[i].target;
  return nullptr;
}

unsigned ccBeginDrawTarget(const ccDrawTarget& target, GLint framebufferBelow) {
  std::vector<Entry>& entries = stack();
  Entry& below = entries.back();
  below.framebuffer = framebufferBelow;
  setClipsAside(below.target);
  Entry entry;
  entry.target = target;
  entry.target.stencilLayer = -1;
  entry.ticket = s_nextTicket++;
  if (s_nextTicket == 0) s_nextTicket = 1;
  entries.push_back(entry);
  return entry.ticket;
}

bool ccEndDrawTarget(unsigned ticket) {
  std::vector<Entry>& entries = stack();
  std::size_t at = entries.size();
  while (at-- > 1)
    if (entries[at].ticket == ticket) break;
  if (at == 0) return false;
  entries.resize(at);
  takeClipsBack(entries.back().target);
  return true;
}

void ccSetLeftBegunEnder(ccLeftBegunEnder ender) { s_leftBegunEnder = ender; }

void ccEndDrawTargetsLeftOpen() {
  if (s_leftBegunEnder != nullptr) s_leftBegunEnder();
  std::vector<Entry>& entries = stack();
  if (entries.size() == 1) return;
  entries.resize(1);
  // Whatever the frame's clips left, the next frame starts with none.
  entries[0].target.stencilLayer = -1;
  glDisable(GL_STENCIL_TEST);
  glStencilMask(~0u);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(entries[0].framebuffer));
  directorSetViewport();
}

}  // namespace cocos2d
