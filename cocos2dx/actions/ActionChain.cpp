#include "cocos2dx/actions/ActionChain.h"

#include <cmath>
#include <cstddef>
#include <typeinfo>
#include <vector>

#include "cocos2dx/actions/ActionCopy.h"
#include "cocos2dx/actions/CCActionComposite.h"

namespace cocos2d {

enum class ActionChain::Kind : unsigned char { Other, Sequence, Spawn };

namespace {

// A progress that is not a number means finished.
float finiteProgress(float t) { return std::isnan(t) ? 1.0f : t; }

}  // namespace

// Only the exact classes are walked: a subclass may have overridden what the
// walk would do instead of calling it.
ActionChain::Kind ActionChain::kindOf(CCFiniteTimeAction* action) {
  if (action == nullptr) return Kind::Other;
  const std::type_info& type = typeid(*action);
  if (type == typeid(CCSequence)) return Kind::Sequence;
  if (type == typeid(CCSpawn)) return Kind::Spawn;
  return Kind::Other;
}

CCFiniteTimeAction* ActionChain::memberOf(CCActionInterval* composite, Kind kind, int index) {
  if (kind == Kind::Sequence) return static_cast<CCSequence*>(composite)->m_pActions[index];
  auto* spawn = static_cast<CCSpawn*>(composite);
  return index == 0 ? spawn->m_pOne : spawn->m_pTwo;
}

// The calls a level would make, as tasks on a stack that every walk on this
// thread shares: a walk runs only the tasks above the height it began at, so
// a walk begun inside a member's call (a repeat of a sequence) finishes first.
class ActionChain::Walk {
 public:
  Walk() : tasks_(sharedTasks()), base_(tasks_.size()) {}
  ~Walk() { tasks_.resize(base_); }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  void run() {
    while (tasks_.size() > base_) {
      // A call below may push (and grow the stack), so the task is taken out first.
      const Task task = tasks_.back();
      tasks_.pop_back();
      perform(task);
    }
  }

  void update(CCFiniteTimeAction* action, float t) {
    switch (kindOf(action)) {
      case Kind::Sequence:
        updateSequence(static_cast<CCSequence*>(action), t);
        break;
      case Kind::Spawn:
        updateSpawn(static_cast<CCSpawn*>(action), t);
        break;
      case Kind::Other:
        if (action != nullptr) action->update(t);
        break;
    }
  }

  void updateSequence(CCSequence* sequence, float t) {
    t = finiteProgress(t);
    CCFiniteTimeAction** members = sequence->m_pActions;
    const float split = sequence->m_split;
    // Pushed last to first.
    if (t < split) {
      push(Task::rest(sequence, 0, split != 0.0f ? t / split : 1.0f));
      if (sequence->m_last == 1) {
        // Time went back (a reverse-time drives it): undo the second member.
        push(Task::on(Step::Stop, &members[1]));
        push(Task::updating(&members[1], 0.0f));
      }
    } else {
      push(Task::rest(sequence, 1, split != 1.0f ? (t - split) / (1.0f - split) : 1.0f));
      if (sequence->m_last == 0 || sequence->m_last == -1) {
        push(Task::on(Step::Stop, &members[0]));
        push(Task::updating(&members[0], 1.0f));
        // The first member was skipped over in one step: it still runs whole.
        if (sequence->m_last == -1) push(Task::starting(&members[0], sequence->m_pTarget));
      }
    }
  }

  // What a sequence's update does once the member it left is finished.
  void restOfSequence(CCSequence* sequence, int found, float localProgress) {
    CCFiniteTimeAction** member = &sequence->m_pActions[found];
    // A finished instant member is not run again; interval members are never
    // stepped here, so they never report done.
    if (found == sequence->m_last && (*member)->isDone()) return;
    push(Task::lastIs(sequence, found));
    push(Task::updating(member, localProgress));
    if (found != sequence->m_last) push(Task::starting(member, sequence->m_pTarget));
  }

  void updateSpawn(CCSpawn* spawn, float t) {
    push(Task::updating(&spawn->m_pTwo, t));
    push(Task::updating(&spawn->m_pOne, t));
  }

  void start(CCFiniteTimeAction* action, CCNode* target) {
    if (kindOf(action) == Kind::Spawn)
      startSpawn(static_cast<CCSpawn*>(action), target);
    else
      action->startWithTarget(target);
  }

  void startSpawn(CCSpawn* spawn, CCNode* target) {
    spawn->CCActionInterval::startWithTarget(target);
    push(Task::starting(&spawn->m_pTwo, target));
    push(Task::starting(&spawn->m_pOne, target));
  }

  void stop(CCFiniteTimeAction* action) {
    switch (kindOf(action)) {
      case Kind::Sequence:
        stopSequence(static_cast<CCSequence*>(action));
        break;
      case Kind::Spawn:
        stopSpawn(static_cast<CCSpawn*>(action));
        break;
      case Kind::Other:
        action->stop();
        break;
    }
  }

  void stopSequence(CCSequence* sequence) {
    push(Task::stoppingItself(sequence));
    if (sequence->m_last != -1) push(Task::on(Step::Stop, &sequence->m_pActions[sequence->m_last]));
  }

  void stopSpawn(CCSpawn* spawn) {
    push(Task::stoppingItself(spawn));
    push(Task::on(Step::Stop, &spawn->m_pTwo));
    push(Task::on(Step::Stop, &spawn->m_pOne));
  }

 private:
  enum class Step : unsigned char { Update, Start, Stop, RestOfSequence, SetLast, StopItself };

  struct Task {
    Step step;
    signed char index;  // RestOfSequence, SetLast: the member found
    float t;            // Update, RestOfSequence
    union {
      // Update, Start, Stop: the member's field, read when the task runs, as
      // the level's own call would read it then.
      CCFiniteTimeAction** member;
      CCSequence* sequence;         // RestOfSequence, SetLast
      CCActionInterval* composite;  // StopItself
    };
    CCNode* target;  // Start

    static Task on(Step step, CCFiniteTimeAction** member) {
      Task task{step, 0, 0.0f, {}, nullptr};
      task.member = member;
      return task;
    }
    static Task updating(CCFiniteTimeAction** member, float t) {
      Task task = on(Step::Update, member);
      task.t = t;
      return task;
    }
    static Task starting(CCFiniteTimeAction** member, CCNode* target) {
      Task task = on(Step::Start, member);
      task.target = target;
      return task;
    }
    static Task rest(CCSequence* sequence, int found, float localProgress) {
      Task task{Step::RestOfSequence, static_cast<signed char>(found), localProgress, {}, nullptr};
      task.sequence = sequence;
      return task;
    }
    static Task lastIs(CCSequence* sequence, int found) {
      Task task{Step::SetLast, static_cast<signed char>(found), 0.0f, {}, nullptr};
      task.sequence = sequence;
      return task;
    }
    static Task stoppingItself(CCActionInterval* composite) {
      Task task{Step::StopItself, 0, 0.0f, {}, nullptr};
      task.composite = composite;
      return task;
    }
  };

  static std::vector<Task>& sharedTasks() {
    static thread_local std::vector<Task> tasks;
    return tasks;
  }

  void push(const Task& task) { tasks_.push_back(task); }

  void perform(const Task& task) {
    switch (task.step) {
      case Step::Update:
        update(*task.member, task.t);
        break;
      case Step::Start:
        start(*task.member, task.target);
        break;
      case Step::Stop:
        stop(*task.member);
        break;
      case Step::RestOfSequence:
        restOfSequence(task.sequence, task.index, task.t);
        break;
      case Step::SetLast:
        task.sequence->m_last = task.index;
        break;
      case Step::StopItself:
        task.composite->CCActionInterval::stop();
        break;
    }
  }

  std::vector<Task>& tasks_;
  std::size_t base_;
};

void ActionChain::update(CCSequence* sequence, float t) {
  Walk walk;
  walk.updateSequence(sequence, t);
  walk.run();
}

void ActionChain::update(CCSpawn* spawn, float t) {
  Walk walk;
  walk.updateSpawn(spawn, t);
  walk.run();
}

void ActionChain::start(CCSpawn* spawn, CCNode* target) {
  Walk walk;
  walk.startSpawn(spawn, target);
  walk.run();
}

void ActionChain::stop(CCSequence* sequence) {
  Walk walk;
  walk.stopSequence(sequence);
  walk.run();
}

void ActionChain::stop(CCSpawn* spawn) {
  Walk walk;
  walk.stopSpawn(spawn);
  walk.run();
}

void ActionChain::copyMembers(CCSequence* source, CCSequence* copy) { copyMembers(source, copy, Kind::Sequence); }

void ActionChain::copyMembers(CCSpawn* source, CCSpawn* copy) { copyMembers(source, copy, Kind::Spawn); }

void ActionChain::copyMembers(CCActionInterval* source, CCActionInterval* copy, Kind kind) {
  // A sequence or spawn whose copy is being made, with its members' copies so far.
  struct CopyLevel {
    CCActionInterval* source;
    CCActionInterval* copy;
    Kind kind;
    int next;
    CCFiniteTimeAction* members[2];
  };
  std::vector<CopyLevel> levels{{source, copy, kind, 0, {nullptr, nullptr}}};
  for (;;) {
    CopyLevel& level = levels.back();
    if (level.next < 2) {
      CCFiniteTimeAction* member = memberOf(level.source, level.kind, level.next);
      const Kind memberKind = kindOf(member);
      if (memberKind == Kind::Other) {
        level.members[level.next++] = autoreleasedCopyOf(member);
        continue;
      }
      // As the member's own copyWithZone begins: a new object with the base's fields.
      CCActionInterval* made = nullptr;
      if (memberKind == Kind::Sequence)
        made = new CCSequence();
      else
        made = new CCSpawn();
      CCCopyZone zone;
      zone.m_pCopyObject = made;
      static_cast<CCActionInterval*>(member)->CCActionInterval::copyWithZone(&zone);
      levels.push_back({static_cast<CCActionInterval*>(member), made, memberKind, 0, {nullptr, nullptr}});
      continue;
    }
    if (level.kind == Kind::Sequence)
      static_cast<CCSequence*>(level.copy)->initWithTwoActions(level.members[0], level.members[1]);
    else
      static_cast<CCSpawn*>(level.copy)->initWithTwoActions(level.members[0], level.members[1]);
    CCActionInterval* made = level.copy;
    levels.pop_back();
    if (levels.empty()) return;  // the caller's copy, which it owns
    made->autorelease();
    CopyLevel& parent = levels.back();
    parent.members[parent.next++] = made;
  }
}

CCActionInterval* ActionChain::reverse(CCSequence* sequence) { return reverse(sequence, Kind::Sequence); }

CCActionInterval* ActionChain::reverse(CCSpawn* spawn) { return reverse(spawn, Kind::Spawn); }

CCActionInterval* ActionChain::reverse(CCActionInterval* composite, Kind kind) {
  // A sequence or spawn being reversed, with its members' reverses so far.
  struct ReverseLevel {
    CCActionInterval* source;
    Kind kind;
    int next;
    CCFiniteTimeAction* reversed[2];
  };
  // A sequence reverses its second member first, a spawn its first.
  auto memberAt = [](Kind levelKind, int step) { return levelKind == Kind::Sequence ? 1 - step : step; };
  std::vector<ReverseLevel> levels{{composite, kind, 0, {nullptr, nullptr}}};
  for (;;) {
    ReverseLevel& level = levels.back();
    if (level.next < 2) {
      const int index = memberAt(level.kind, level.next);
      CCFiniteTimeAction* member = memberOf(level.source, level.kind, index);
      const Kind memberKind = kindOf(member);
      if (memberKind == Kind::Other) {
        level.reversed[index] = member->reverse();
        ++level.next;
      } else {
        levels.push_back({static_cast<CCActionInterval*>(member), memberKind, 0, {nullptr, nullptr}});
      }
      continue;
    }
    CCFiniteTimeAction* first = level.reversed[0];
    CCFiniteTimeAction* second = level.reversed[1];
    CCActionInterval* made = nullptr;
    if (first != nullptr && second != nullptr) {
      if (level.kind == Kind::Sequence)
        made = CCSequence::createWithTwoActions(second, first);
      else
        made = CCSpawn::createWithTwoActions(first, second);
    }
    levels.pop_back();
    if (levels.empty()) return made;
    ReverseLevel& parent = levels.back();
    parent.reversed[memberAt(parent.kind, parent.next++)] = made;
  }
}

}  // namespace cocos2d
