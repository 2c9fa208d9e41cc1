#pragma once

namespace cocos2d {

// What a walk learned of an object's contents (which objects it holds, at
// any depth) stays true until one of the records it read changes: a node's
// parts or children, an array's element record, a dictionary's or a set's
// members. The walk watches each record it read by its address (an object's
// as a CCObject, an array's element record's own); the code that
// changes such a record (or destroys it) says so, and the first change of a
// watched record forgets everything learned on this thread.
void ccWatchContents(const void* record);
void ccContentsChange(const void* record);
// What forgets the learned contents of this thread; called on such a change.
void ccSetContentsForgetter(void (*forget)());

}  // namespace cocos2d
