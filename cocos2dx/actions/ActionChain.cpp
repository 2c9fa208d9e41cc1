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
// walk would do instead of calling it. Both classes define their destructor
// out of line, so the program holds one type_info of each, and its address
// tells them apart without comparing names (which the == of type_info would,
// for every member of every level).
ActionChain::Kind ActionChain::kindOf(CCFiniteTimeAction* action) {
  if (action == nullptr) return Kind::Other;
  const std::type_info* type = &typeid(*action);
  if (type == &typeid(CCSequence)) return Kind::Sequence;
  if (type == &typeid(CCSpawn)) return Kind::Spawn;
  return Kind::Other;
}

CCFiniteTimeAction* ActionChain::memberOf(CCActionInterval* composite, Kind kind, int index) {
  if (kind == Kind::Sequence) return static_cast<CCSequence*>(composite)->m_pActions[index];
  auto* spawn = static_cast<CCSpawn*>(composite);
  return index == 0 ? spawn->m_pOne : spawn->m_pTwo;
}

// A level calls its members as the level-by-level algorithm does, directly
// where a member is no walked level. Where one is, the level leaves the calls
// it makes after that member's as tasks on a stack (last first), and the walk
// goes on into the member in a loop: nothing runs between a task's pushing
// and its turn but the calls that would have run before it anyway. Every walk
// on this thread shares one stack and runs only the tasks above the height it
// began at, so a walk begun inside a member's call (a repeat of a sequence)
// finishes first.
class ActionChain::Walk {
 public:
  Walk() = default;
  ~Walk() {
    if (tasks_ != nullptr) tasks_->resize(base_);
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  void run() {
    if (tasks_ != nullptr) runTasks();
  }

  // The update of action, which takes the steps of kind (its own, or the
  // class whose call began the walk), descending into walked members.
  void update(CCFiniteTimeAction* action, float t, Kind kind) {
    for (;;) {
      switch (kind) {
        case Kind::Other:
          if (action != nullptr) action->update(t);
          return;
        case Kind::Spawn: {
          auto* spawn = static_cast<CCSpawn*>(action);
          if (isWalked(spawn->m_pOne)) {
            push(Task::updating(spawn->m_pTwo.slot(), t));
            action = spawn->m_pOne;
            break;
          }
          if (spawn->m_pOne != nullptr) spawn->m_pOne->update(t);
          action = spawn->m_pTwo;
          break;
        }
        case Kind::Sequence: {
          CCFiniteTimeAction* const* next = updateSequence(static_cast<CCSequence*>(action), t);
          if (next == nullptr) return;
          action = *next;
          break;
        }
      }
      kind = kindOf(action);
    }
  }

  // The node is read again from the level after each call out: a member's
  // start may end it, and the level's own pointer then reads null.
  void start(CCFiniteTimeAction* action, CCNode* target, Kind kind) {
    for (; kind == Kind::Spawn; kind = kindOf(action)) {
      auto* spawn = static_cast<CCSpawn*>(action);
      spawn->CCActionInterval::startWithTarget(target);
      if (kindOf(spawn->m_pOne) == Kind::Spawn) {
        push(Task::starting(spawn->m_pTwo.slot(), spawn));
        action = spawn->m_pOne;
        continue;
      }
      spawn->m_pOne->startWithTarget(spawn->m_pTarget);
      action = spawn->m_pTwo;
      target = spawn->m_pTarget;
    }
    action->startWithTarget(target);
  }

  void stop(CCFiniteTimeAction* action, Kind kind) {
    for (;;) {
      switch (kind) {
        case Kind::Other:
          action->stop();
          return;
        case Kind::Sequence: {
          auto* sequence = static_cast<CCSequence*>(action);
          if (sequence->m_last == -1) {
            sequence->CCActionInterval::stop();
            return;
          }
          push(Task::stoppingItself(sequence));
          action = sequence->m_pActions[sequence->m_last];
          break;
        }
        case Kind::Spawn: {
          auto* spawn = static_cast<CCSpawn*>(action);
          push(Task::stoppingItself(spawn));
          if (isWalked(spawn->m_pOne)) {
            push(Task::on(Step::Stop, spawn->m_pTwo.slot()));
            action = spawn->m_pOne;
            break;
          }
          spawn->m_pOne->stop();
          action = spawn->m_pTwo;
          break;
        }
      }
      kind = kindOf(action);
    }
  }

 private:
  enum class Step : unsigned char { Update, Start, Stop, RestOfSequence, SetLast, StopItself };

  // One call a level left for later: on a member (read from the level's field
  // when the task runs, as the level's own call would read it then), or the
  // rest of the level's own work.
  struct Task {
    Step step;
    signed char index;  // RestOfSequence, SetLast: the member found
    float t;            // Update, RestOfSequence
    union {
      CCFiniteTimeAction* const* member;  // Update, Start, Stop
      CCSequence* sequence;               // RestOfSequence, SetLast
      CCActionInterval* composite;        // StopItself
    };
    // Start: the level whose node the member starts on, read when the task
    // runs, by when that node may be gone.
    CCActionInterval* level;

    static Task on(Step step, CCFiniteTimeAction* const* member) {
      Task task{step, 0, 0.0f, {}, nullptr};
      task.member = member;
      return task;
    }
    static Task updating(CCFiniteTimeAction* const* member, float t) {
      Task task = on(Step::Update, member);
      task.t = t;
      return task;
    }
    static Task starting(CCFiniteTimeAction* const* member, CCActionInterval* level) {
      Task task = on(Step::Start, member);
      task.level = level;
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

  static bool isWalked(CCFiniteTimeAction* action) { return kindOf(action) != Kind::Other; }

  // A walk of members that are no levels leaves no task, and needs no stack.
  void push(const Task& task) {
    if (tasks_ == nullptr) {
      tasks_ = &sharedTasks();
      base_ = tasks_->size();
    }
    tasks_->push_back(task);
  }

  // A sequence's update up to the member it updates last: the member's field
  // when the walk is to descend into it with t set to its progress; null when
  // the sequence is done, or left the rest to tasks.
  CCFiniteTimeAction* const* updateSequence(CCSequence* sequence, float& t) {
    t = finiteProgress(t);
    CCHeldPart<CCFiniteTimeAction>* members = sequence->m_pActions;
    const float split = sequence->m_split;
    if (t < split) {
      const float localProgress = split != 0.0f ? t / split : 1.0f;
      if (sequence->m_last == 1) {
        // Time went back (a reverse-time drives it): undo the second member.
        if (isWalked(members[1])) {
          push(Task::rest(sequence, 0, localProgress));
          push(Task::on(Step::Stop, members[1].slot()));
          push(Task::updating(members[1].slot(), 0.0f));
          return nullptr;
        }
        members[1]->update(0.0f);
        members[1]->stop();
      }
      t = localProgress;
      return restOfSequence(sequence, 0, t);
    }
    const float localProgress = split != 1.0f ? (t - split) / (1.0f - split) : 1.0f;
    const int last = sequence->m_last;
    if (last == 0 || last == -1) {
      // With none updated yet, the first member was skipped over in one step:
      // it still runs whole.
      if (isWalked(members[0])) {
        push(Task::rest(sequence, 1, localProgress));
        push(Task::on(Step::Stop, members[0].slot()));
        push(Task::updating(members[0].slot(), 1.0f));
        if (last == -1) push(Task::starting(members[0].slot(), sequence));
        return nullptr;
      }
      if (last == -1) members[0]->startWithTarget(sequence->m_pTarget);
      members[0]->update(1.0f);
      members[0]->stop();
    }
    t = localProgress;
    return restOfSequence(sequence, 1, t);
  }

  // What a sequence's update does once the member it left is finished: the
  // found member's field when the walk is to descend into it, else null.
  CCFiniteTimeAction* const* restOfSequence(CCSequence* sequence, int found, float localProgress) {
    CCFiniteTimeAction* const* member = sequence->m_pActions[found].slot();
    // A finished instant member is not run again; interval members are never
    // stepped here, so they never report done.
    if (found == sequence->m_last && (*member)->isDone()) return nullptr;
    const bool starts = found != sequence->m_last;
    if (isWalked(*member)) {
      push(Task::lastIs(sequence, found));
      if (!starts) return member;
      if (kindOf(*member) == Kind::Sequence) {
        (*member)->startWithTarget(sequence->m_pTarget);
        return member;
      }
      push(Task::updating(member, localProgress));
      push(Task::starting(member, sequence));
      return nullptr;
    }
    if (starts) (*member)->startWithTarget(sequence->m_pTarget);
    (*member)->update(localProgress);
    sequence->m_last = found;
    return nullptr;
  }

  void perform(const Task& task) {
    switch (task.step) {
      case Step::Update:
        update(*task.member, task.t, kindOf(*task.member));
        break;
      case Step::Start:
        start(*task.member, task.level->getTarget(), kindOf(*task.member));
        break;
      case Step::Stop:
        stop(*task.member, kindOf(*task.member));
        break;
      case Step::RestOfSequence:
        if (CCFiniteTimeAction* const* member = restOfSequence(task.sequence, task.index, task.t))
          update(*member, task.t, kindOf(*member));
        break;
      case Step::SetLast:
        task.sequence->m_last = task.index;
        break;
      case Step::StopItself:
        task.composite->CCActionInterval::stop();
        break;
    }
  }

  // Out of line: most walks leave no task, and their calls stay small.
  [[gnu::noinline]] void runTasks() {
    while (tasks_->size() > base_) {
      // A call below may push (and grow the stack), so the task is taken out first.
      const Task task = tasks_->back();
      tasks_->pop_back();
      perform(task);
    }
  }

  std::vector<Task>* tasks_ = nullptr;
  std::size_t base_ = 0;
};

// The walk's own sequence or spawn takes its class's steps whatever its exact class.

void ActionChain::update(CCSequence* sequence, float t) {
  Walk walk;
  walk.update(sequence, t, Kind::Sequence);
  walk.run();
}

void ActionChain::update(CCSpawn* spawn, float t) {
  Walk walk;
  walk.update(spawn, t, Kind::Spawn);
  walk.run();
}

void ActionChain::start(CCSpawn* spawn, CCNode* target) {
  Walk walk;
  walk.start(spawn, target, Kind::Spawn);
  walk.run();
}

void ActionChain::stop(CCSequence* sequence) {
  Walk walk;
  walk.stop(sequence, Kind::Sequence);
  walk.run();
}

void ActionChain::stop(CCSpawn* spawn) {
  Walk walk;
  walk.stop(spawn, Kind::Spawn);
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
