-- Every kind of Lua function the engine calls back: how a script attaches it,
-- what it receives and what its answer does. Read by tolua_reference.lua for
-- the reference's "Listeners" section and by the reference test, which checks
-- the functions and constants named here against a running Lua state and the
-- arguments against what the engine's dispatch really passes. Nothing loads it
-- in a game.
--
-- A kind: key (a short name the test knows it by), title, register (lines of
-- Lua that attach it), functions ("Class.function" as the reference lists
-- them, or a global's name), constants (names whose values the reference
-- shows), text (when it is called), arguments, returns.
-- An argument or field: name, type ("number", "string", "boolean", "table",
-- "userdata" or a Lua class: an object of it or of a class below), text;
-- optional = true when it may be missing or nil; values = the only values it
-- takes; fields = the keys of a table; entries = the fields of every value of
-- a table keyed by anything else.
-- answers = {yes = ..., no = ...}: for a kind whose answer takes or declines,
-- answers written as Lua source ("" for none) that the text lists and the test
-- has the engine's dispatch read, each to the side it is listed on.

local touchPoint = {
  {name = "x", type = "number", text = "where the finger is, in points from the view's lower left corner: the " ..
   "view's pixel, less the bar a design size may leave, divided by the view's pixels per point, as a float; a " ..
   "pixel on a whole point gives that whole number (under the flat projection the player sets, " ..
   "`kCCDirectorProjection2D`)"},
  {name = "y", type = "number", text = "the same, upwards"},
  {name = "prevX", type = "number", text = "where it was at the previous event of this touch"},
  {name = "prevY", type = "number", text = "the same, upwards"},
}

local function fields(list, ...)
  local all = {}
  for _, field in ipairs(list) do all[#all + 1] = field end
  for _, field in ipairs({...}) do all[#all + 1] = field end
  return all
end

local oneTouch = fields({
  {name = "name", type = "string", values = {"began", "moved", "ended", "cancelled"}},
  {name = "mode", type = "number", values = {1}, text = "the value of `kCCTouchesOneByOne`"},
}, touchPoint[1], touchPoint[2], touchPoint[3], touchPoint[4])

-- Where the engine reads an answer as a yes or a no: true, or a number (also
-- as text that reads as one) whose whole part is not 0, is a yes; anything
-- else, not a number (0/0) among it, is a no.
local yesOrNo = {
  yes = {"true", "1", "-1", "2.5", "\"1\""},
  no = {"nil", "false", "0", "0.5", "0/0", "\"yes\"", "{}", ""},
}
local yesText = "`true`, or a number whose whole part is not 0 (or text that reads as one),"

-- "(`a`, `b`, no answer)"
local function examples(answers)
  local texts = {}
  for _, answer in ipairs(answers) do texts[#texts + 1] = answer == "" and "no answer" or "`" .. answer .. "`" end
  return "(" .. table.concat(texts, ", ") .. ")"
end

local tableViewHandlers = "table:registerScriptHandler(listener, CCTableView.kTableCellTouched)"

-- Listeners whose own calls can raise their events again.
local calledAsPlainCode = "A listener is a function listening to one object: each function registered, each " ..
                          "closure among them, is a listener of its own (one made after another was collected " ..
                          "too, wherever Lua puts it), and one function given to several objects is a listener " ..
                          "of each. A listener of a scroll, table, list or page view, a timeline or a control " ..
                          "is called whenever plain code would call it, but for the one hold below: every event " ..
                          "is given, wherever the code that raises it runs, whatever it reports, also one the " ..
                          "listener is still handling. A setter that sends an event sends it also with an unchanged " ..
                          "value (every setter of a control does; a studio slider's `setPercent` and a check " ..
                          "box's `setSelectedState` send none), so a listener that sets its own object or the " ..
                          "other side of a two-way binding is called again from inside itself and needs a guard " ..
                          "(`if value == shown then return end`). " ..
                          "The one hold is made for where plain code would run out of Lua's C stack, and counts " ..
                          "how deep calls nest, not whether plain code would end: when a listener is running " ..
                          "more than once, every listener call nested from its outermost running call is " ..
                          "counted, other listeners' below it too, and when they reach 40 that call closes, " ..
                          "cutting the loop (a slider that snaps itself once at the head of 64 linked sliders, " ..
                          "each setting the next, is cut at 40 calls where plain code makes 65); where nested " ..
                          "calls near Lua's limit first, the outermost running call of a listener running more " ..
                          "than once closes, cutting its loop, or else the outermost running call. What is " ..
                          "raised inside a closed call is held back until it returns. The listeners that had " ..
                          "calls in a cut loop then hear nothing more until the frame ends (the game's start-up " ..
                          "is one frame; outside any frame, until the outermost running listener call returns), " ..
                          "so that the calls around the loop cannot start it again, and a later set in that " ..
                          "frame is not told to them; other calls are plain code's again. A runaway's calls are " ..
                          "the passes of its loop that fit in those 40 nested calls, each making what its " ..
                          "listeners make in plain code. A log line names the object, the call, the function " ..
                          "and the depth, once per listener."

return {
  {
    key = "node",
    title = "Node events",
    register = {"node:addNodeEventListener(NODE_EVENT, listener)"},
    functions = {"CCScriptEventDispatcher.addNodeEventListener"},
    constants = {"NODE_EVENT"},
    text = "Called when the node enters the running scene, when the transition that shows its scene has " ..
           "finished, when the transition that hides it starts, when the node leaves the scene, and when it " ..
           "is cleaned up (removed with cleanup, or its scene ends). Every listener of the node gets the same " ..
           "table, the last added first.",
    arguments = {
      {name = "event", type = "table", fields = {
        {name = "name", type = "string",
         values = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart", "cleanup"}},
      }},
    },
    returns = "Ignored.",
  },
  {
    key = "frame",
    title = "Frame updates",
    register = {"node:addNodeEventListener(NODE_ENTER_FRAME_EVENT, listener)", "node:scheduleUpdate()"},
    functions = {"CCScriptEventDispatcher.addNodeEventListener", "CCNode.scheduleUpdate", "CCNode.unscheduleUpdate"},
    constants = {"NODE_ENTER_FRAME_EVENT"},
    text = "Called once a frame while the node runs and its update is scheduled, until `unscheduleUpdate` " ..
           "or the node leaves the scene. An update that finds no such listener at its first frame (one put " ..
           "on `NODE_EVENT` hears no frame) is named in the log with the line of its `scheduleUpdate`, once " ..
           "per line.",
    arguments = {
      {name = "dt", type = "number", text = "seconds since the previous frame"},
    },
    returns = "Ignored.",
  },
  {
    key = "touch",
    title = "Touches, one by one",
    register = {"node:setTouchEnabled(true)", "node:addNodeEventListener(NODE_TOUCH_EVENT, listener)"},
    functions = {"CCScriptEventDispatcher.addNodeEventListener", "CCNode.setTouchEnabled", "CCNode.setTouchMode",
                 "CCNode.setTouchSwallowEnabled"},
    constants = {"NODE_TOUCH_EVENT", "kCCTouchesOneByOne"},
    text = "The default touch mode (`kCCTouchesOneByOne`): the node follows one finger. A finger that comes " ..
           "down while no finger a node took is down chooses the nodes that hear it: the running, visible, " ..
           "touch-enabled nodes whose touch box holds it (`getCascadeBoundingBox`: a layer's is the whole " ..
           "window until `resetCascadeBoundingBox`, scroll views, table views and menus included), the one " ..
           "drawn on top first. The first of them that swallows touches (`setTouchSwallowEnabled`, on by " ..
           "default, off for scroll and table views, and set by a menu as each touch begins: see `CCScrollView` " ..
           "and `CCMenu`) keeps it from the nodes below, whether " ..
           "its listener took the touch or not, unless a capture listener declined the touch for it (see Touch " ..
           "capture): then the search goes on below. A `TouchGroup` is one of these nodes, in its place in the " ..
           "drawing order: its widgets hear a touch only when no node drawn above the group swallowed it, and " ..
           "the group keeps from the nodes below only a touch that one of its widgets took. Of the fingers " ..
           "that come down on the same frame, a node takes one inside its box and hears nothing of the " ..
           "others: a chord of two fingers is heard as one touch. A swallowing node that a finger of a frame " ..
           "chooses ends the search for all that frame's fingers, whether its listener took the touch or not: " ..
           "two fingers put down on the same frame on two swallowing nodes side by side reach the one drawn " ..
           "on top only, and the other finger no node. While a finger that a node took is down, a " ..
           "new finger chooses no node: no one-by-one node hears it, not even one it came down on, while the " ..
           "held finger's \"moved\" and \"ended\" still come. So one by one suits what one finger does (a " ..
           "button, a tap, a drag); for two fingers at once (a pinch, two thumbs on one control) use all at " ..
           "once, on one node that hears them all. Every listener of the node gets the same table, the last " ..
           "added first.",
    arguments = {
      {name = "event", type = "table",
       fields = fields(oneTouch, {name = "phase", type = "string", values = {"targeting"}})},
    },
    returns = "Only the answer to \"began\" counts: " .. yesText .. " takes the touch " .. examples(yesOrNo.yes) ..
              ", and its \"moved\", \"ended\" or \"cancelled\" come to the listener; anything else lets it go " ..
              examples(yesOrNo.no) .. ", and the listener hears nothing more of that touch. The node takes the " ..
              "touch only if all its listeners took it.",
    answers = yesOrNo,
  },
  {
    key = "capture",
    title = "Touch capture",
    register = {"parent:addNodeEventListener(NODE_TOUCH_CAPTURE_EVENT, listener)"},
    functions = {"CCScriptEventDispatcher.addNodeEventListener", "CCNode.setTouchCaptureEnabled"},
    constants = {"NODE_TOUCH_CAPTURE_EVENT"},
    text = "Before a touch reaches its node, the capture listeners of the node's ancestors and of the node " ..
           "itself hear it, the outermost ancestor first. The table is that of the touched node's mode: the " ..
           "one-by-one table below, or the all-at-once table (with `points`, `mode` 0) for a node that takes " ..
           "all touches at once. A node with `setTouchCaptureEnabled(false)` lets no touch through to itself " ..
           "or its children.",
    arguments = {
      {name = "event", type = "table",
       fields = fields(oneTouch, {name = "phase", type = "string", values = {"capturing"}})},
    },
    returns = "Only the answer to \"began\" of a one-by-one touch counts: " .. yesText .. " lets the touch go " ..
              "on, to the next capture listener inward and then to the node " .. examples(yesOrNo.yes) .. "; " ..
              "anything else keeps it from the node " .. examples(yesOrNo.no) .. ": the capture listeners further " ..
              "in and the node hear nothing of that touch, and the search goes on with the nodes below, even " ..
              "when the node swallows touches. The answers to \"moved\", \"ended\" and \"cancelled\" are not " ..
              "looked at: the touch goes on to the node whatever they are. Ignored for touches all at once.",
    answers = yesOrNo,
  },
  {
    key = "touches",
    title = "Touches, all at once",
    register = {"node:setTouchMode(kCCTouchesAllAtOnce)", "node:setTouchEnabled(true)",
                "node:addNodeEventListener(NODE_TOUCH_EVENT, listener)"},
    functions = {"CCScriptEventDispatcher.addNodeEventListener", "CCNode.setTouchEnabled", "CCNode.setTouchMode"},
    constants = {"NODE_TOUCH_EVENT", "kCCTouchesAllAtOnce"},
    text = "Every finger in one table. The node is chosen as a touch of the one-by-one mode is, when a finger " ..
           "comes down inside its touch box while no finger a node took is down; \"began\" then holds every " ..
           "finger of that frame, inside the node or not. From then until the last finger lifts it hears every " ..
           "finger, wherever it is: \"added\" when another finger comes down, \"moved\" with the fingers that " ..
           "moved, \"removed\" when a finger lifts while others stay, \"ended\" when the last one lifts. Use " ..
           "it for gestures of several fingers. Every listener of the node gets the same table, the last added " ..
           "first.",
    arguments = {
      {name = "event", type = "table", fields = {
        {name = "name", type = "string", values = {"began", "moved", "ended", "cancelled", "added", "removed"}},
        {name = "mode", type = "number", values = {0}, text = "the value of `kCCTouchesAllAtOnce`"},
        {name = "phase", type = "string", values = {"targeting", "capturing"}},
        {name = "points", type = "table", text = "one entry per finger of the event, keyed by its id as text",
         entries = fields({{name = "id", type = "string",
                            text = "the finger's id, as text: its place among the fingers down, \"0\" to \"4\", " ..
                                   "the lowest free as it came down (a lifted finger's place goes to the next " ..
                                   "one), not the id the platform or an input script gives it; a sixth finger " ..
                                   "down at once is not heard"}}, touchPoint[1],
                          touchPoint[2], touchPoint[3], touchPoint[4])},
      }},
    },
    returns = "Ignored: the node takes every touch that begins inside it.",
  },
  {
    key = "menu",
    title = "Menu item clicks",
    register = {"item:addNodeEventListener(MENU_ITEM_CLICKED_EVENT, listener)",
                "CCBProxy:create():setCallback(item, listener)"},
    functions = {"CCScriptEventDispatcher.addNodeEventListener", "CCBProxy.setCallback"},
    constants = {"MENU_ITEM_CLICKED_EVENT"},
    text = "Called when the item is activated: a tap that begins and ends on it, or `item:activate()`. " ..
           "The last added listener first.",
    arguments = {
      {name = "tag", type = "number", text = "the item's tag"},
      {name = "item", type = "CCMenuItem", text = "the item itself"},
    },
    returns = "Ignored.",
  },
  {
    key = "keypad",
    title = "Back and menu keys",
    register = {"layer:setKeypadEnabled(true)", "layer:addNodeEventListener(KEYPAD_EVENT, listener)"},
    functions = {"CCScriptEventDispatcher.addNodeEventListener", "CCLayer.setKeypadEnabled"},
    constants = {"KEYPAD_EVENT", "kTypeBackClicked", "kTypeMenuClicked"},
    text = "Called when the device's back or menu key is pressed, or when a script calls " ..
           "`CCDirector:sharedDirector():getKeypadDispatcher():dispatchKeypadMSG(kTypeBackClicked)`. A " ..
           "keypad-enabled layer without such a listener is named in the log at its first key, once.",
    arguments = {
      {name = "event", type = "table", fields = {
        {name = "name", type = "string", values = {"clicked"}},
        {name = "key", type = "string", values = {"back", "menu"}},
      }},
    },
    returns = "Ignored.",
  },
  {
    key = "accelerometer",
    title = "Accelerometer samples",
    register = {"layer:setAccelerometerEnabled(true)", "layer:addNodeEventListener(ACCELERATE_EVENT, listener)"},
    functions = {"CCScriptEventDispatcher.addNodeEventListener", "CCLayer.setAccelerometerEnabled",
                 "CCAccelerometer.setAccelerometerInterval"},
    constants = {"ACCELERATE_EVENT"},
    text = "Called with each sample of the accelerometer. The player's samples come as UDP datagrams, " ..
           "each heard on the frame after it arrives, and from an input script's `<frame> accelerometer <x> <y> " ..
           "<z>` lines, each heard on its frame with the frame's time as its timestamp (the README's `--input`).",
    arguments = {
      {name = "event", type = "table", fields = {
        {name = "name", type = "string", values = {"changed"}},
        {name = "x", type = "number", text = "acceleration along the screen's width, in g"},
        {name = "y", type = "number", text = "along its height, in g"},
        {name = "z", type = "number", text = "out of the screen, in g"},
        {name = "timestamp", type = "number", text = "when the sample was taken, in seconds"},
      }},
    },
    returns = "Ignored.",
  },
  {
    key = "schedule",
    title = "Scheduled functions",
    register = {"local id = CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(listener, interval, paused)",
                "CCDirector:sharedDirector():getScheduler():unscheduleScriptEntry(id)"},
    functions = {"CCScheduler.scheduleScriptFunc", "CCScheduler.unscheduleScriptEntry"},
    text = "Called every `interval` seconds (every frame for 0), from the frame after the one it is " ..
           "scheduled in, until unscheduled; `paused` true schedules it paused. It keeps running across " ..
           "scenes: unschedule it when its scene ends.",
    arguments = {
      {name = "dt", type = "number", text = "seconds since the previous call"},
    },
    returns = "Ignored.",
  },
  {
    key = "callfunc",
    title = "Call-function actions",
    register = {"node:runAction(CCCallFunc:create(listener))", "node:runAction(CCCallFuncN:create(listener))"},
    functions = {"CCCallFunc.create", "CCCallFuncN.create"},
    text = "Called when the action runs, usually as a step of a `CCSequence`.",
    arguments = {
      {name = "node", type = "CCNode", optional = true,
       text = "the node running the action, for `CCCallFuncN`; nothing for `CCCallFunc`"},
    },
    returns = "Ignored.",
  },
  {
    key = "notification",
    title = "Notification observers",
    register = {"CCNotificationCenter:sharedNotificationCenter():registerScriptObserver(target, listener, name)"},
    functions = {"CCNotificationCenter.registerScriptObserver", "CCNotificationCenter.unregisterScriptObserver",
                 "CCNotificationCenter.postNotification"},
    text = "Called when `postNotification(name[, object])` posts the name: each observer of the name runs its " ..
           "own listener, once per posting, in the order the observers were registered. A target observes a " ..
           "name once: registering it again under that name keeps its first listener. The player posts " ..
           "`APP_ENTER_BACKGROUND_EVENT` when the game goes to the background and `APP_ENTER_FOREGROUND_EVENT` " ..
           "when it comes back (see [pausing and the background](writing-a-game.md#pausing-and-the-background)).",
    arguments = {
      {name = "name", type = "string", text = "the notification's name"},
      {name = "object", type = "CCObject", optional = true, text = "the object posted with it, or nil"},
    },
    returns = "Ignored.",
  },
  {
    key = "control",
    title = "Control events",
    register = {"control:addHandleOfControlEvent(listener, CCControlEventValueChanged)",
                "CCBProxy:create():setCallback(control, listener, CCControlEventTouchUpInside)"},
    functions = {"CCControl.addHandleOfControlEvent", "CCControl.removeHandleOfControlEvent", "CCBProxy.setCallback"},
    constants = {"CCControlEventTouchDown", "CCControlEventTouchDragInside", "CCControlEventTouchDragOutside",
                 "CCControlEventTouchDragEnter", "CCControlEventTouchDragExit", "CCControlEventTouchUpInside",
                 "CCControlEventTouchUpOutside", "CCControlEventTouchCancel", "CCControlEventValueChanged"},
    text = "Buttons and edit boxes send the touch events (`CCControlEventTouchDown` to " ..
           "`CCControlEventTouchCancel`), never `CCControlEventValueChanged`; sliders, switches, steppers, colour " ..
           "pickers and potentiometers send only `CCControlEventValueChanged` (each class's note says when). A " ..
           "control keeps one listener per event value, the value exactly as given: add one listener for " ..
           "each event; a second one for the same event takes the first one's place. " .. calledAsPlainCode ..
           " A listener that rounds its slider's value on every call is called 40 times, and the slider keeps " ..
           "the value the last call set.",
    arguments = {
      {name = "name", type = "string", values = {""}, text = "always empty"},
      {name = "control", type = "CCControl", text = "the control that sent the event"},
    },
    returns = "Ignored.",
  },
  {
    key = "editbox",
    title = "Edit box events",
    register = {"box:registerScriptEditBoxHandler(listener)", "box:addEditBoxEventListener(listener)"},
    functions = {"CCEditBox.registerScriptEditBoxHandler", "CCEditBox.addEditBoxEventListener",
                 "CCEditBox.unregisterScriptEditBoxHandler"},
    text = "\"began\" when editing starts, \"changed\" when the text changes, and when editing ends the " ..
           "return key's event (\"returnDone\", \"returnSend\", \"returnSearch\", \"returnGo\", or \"return\" " ..
           "for the default key) followed by \"ended\".",
    arguments = {
      {name = "name", type = "string",
       values = {"began", "changed", "return", "returnDone", "returnSend", "returnSearch", "returnGo", "ended"}},
      {name = "box", type = "CCEditBox", text = "the edit box"},
    },
    returns = "Ignored.",
  },
  {
    key = "scrollview",
    title = "Scroll view scrolls and zooms",
    register = {"view:registerScriptHandler(listener, CCScrollView.kScrollViewScroll)"},
    functions = {"CCScrollView.registerScriptHandler"},
    constants = {"CCScrollView.kScrollViewScroll", "CCScrollView.kScrollViewZoom"},
    text = "Called when a `CCScrollView` (not a table view) moves its content or changes its zoom, also to " ..
           "the offset it has. " .. calledAsPlainCode .. " A listener that clamps the offset only when it is " ..
           "out of bounds is told the clamped offset, and then stops.",
    arguments = {
      {name = "name", type = "string", values = {""}, text = "always empty"},
    },
    returns = "Ignored.",
  },
  {
    key = "tableview",
    title = "Table view events",
    register = {tableViewHandlers},
    functions = {"CCTableView.registerScriptHandler"},
    constants = {"CCTableView.kTableViewScroll", "CCTableView.kTableViewZoom", "CCTableView.kTableCellTouched",
                 "CCTableView.kTableCellHighLight", "CCTableView.kTableCellUnhighLight",
                 "CCTableView.kTableCellWillRecycle"},
    text = "Called when the table scrolls or zooms, when a cell is tapped, highlighted or unhighlighted, and " ..
           "before a cell that scrolled out of view is reused for another index; a reload tells the offset " ..
           "before it lays its cells out and again after. " .. calledAsPlainCode,
    arguments = {
      {name = "table", type = "CCTableView", text = "the table view"},
      {name = "cell", type = "CCTableViewCell", optional = true, text = "the cell, for the cell events"},
    },
    returns = "Ignored.",
  },
  {
    key = "tablesource",
    title = "Table view cells",
    register = {"table:registerScriptHandler(listener, CCTableView.kNumberOfCellsInTableView)",
                "table:reloadData()"},
    functions = {"CCTableView.registerScriptHandler"},
    constants = {"CCTableView.kNumberOfCellsInTableView", "CCTableView.kTableCellSizeForIndex",
                 "CCTableView.kTableCellSizeAtIndex"},
    text = "The table asks these for its content whenever it lays out its cells: how many cells, the size " ..
           "of the cell at an index, and the cell at an index (`kTableCellSizeAtIndex` asks for the cell " ..
           "itself, its name notwithstanding). A table `CCTableView:create` made takes its cells from them " ..
           "with nothing more; it asks them once while it is made, before any is registered, so " ..
           "`reloadData()` after registering them fills it. `setDataSource()` is not needed: it puts a new " ..
           "source of the same kind in place. A question is asked each time the table needs it, for its " ..
           "index: two reloads ask for every row twice. The questions are listener calls under the rule of " ..
           "the table's other listeners (see Table view events): a function that reloads its own table is " ..
           "asked inside itself until the loop's depth, and then not again in that frame; a question held " ..
           "back takes the function's last answer (0 cells and the zero size before any) or an empty cell, " ..
           "which the table keeps in its row until it asks for that row again, as its next `reloadData()` " ..
           "does. The count the table can show and the row sizes it takes are in [CCTableView](#cctableview).",
    arguments = {
      {name = "table", type = "CCTableView", text = "the table view"},
      {name = "index", type = "number", optional = true, text = "the cell's index, from 0; not for the count"},
    },
    returns = "`kNumberOfCellsInTableView`: the number of cells, a whole number from 0 to 16,777,216 (no " ..
              "rows, said once per table in the log, for anything else, for rows longer together than 16,777,216 " ..
              "points, and for a row size that is no finite number). " ..
              "`kTableCellSizeForIndex`: two numbers, the height first, then the width " ..
              "(`return 40, 320` makes a cell 320 wide and 40 high; the zero size otherwise). " ..
              "`kTableCellSizeAtIndex`: the `CCTableViewCell` for the index, reused from " ..
              "`table:dequeueCell()` when there is one; anything else gives an empty cell. An answer that is " ..
              "no number, string, boolean or engine object (a `CCSize`, a table) counts as none, and a log " ..
              "line names the function once.",
  },
  {
    key = "widget",
    title = "Studio widget events",
    register = {"button:addTouchEventListener(listener)", "checkBox:addEventListenerCheckBox(listener)",
                "slider:addEventListenerSlider(listener)", "textField:addEventListenerTextField(listener)",
                "pageView:addEventListenerPageView(listener)", "scrollView:addEventListenerScrollView(listener)",
                "listView:addEventListenerListView(listener)"},
    functions = {"Widget.addTouchEventListener", "CheckBox.addEventListenerCheckBox", "Slider.addEventListenerSlider",
                 "TextField.addEventListenerTextField", "PageView.addEventListenerPageView",
                 "ScrollView.addEventListenerScrollView", "ListView.addEventListenerListView"},
    constants = {"TOUCH_EVENT_BEGAN", "TOUCH_EVENT_MOVED", "TOUCH_EVENT_ENDED", "TOUCH_EVENT_CANCELED",
                 "CHECKBOX_STATE_EVENT_SELECTED", "CHECKBOX_STATE_EVENT_UNSELECTED", "SLIDER_PERCENTCHANGED",
                 "TEXTFIELD_EVENT_ATTACH_WITH_IME", "TEXTFIELD_EVENT_DETACH_WITH_IME", "TEXTFIELD_EVENT_INSERT_TEXT",
                 "TEXTFIELD_EVENT_DELETE_BACKWARD", "PAGEVIEW_EVENT_TURNING", "SCROLLVIEW_EVENT_SCROLL_TO_TOP",
                 "SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM", "SCROLLVIEW_EVENT_SCROLL_TO_LEFT",
                 "SCROLLVIEW_EVENT_SCROLL_TO_RIGHT", "SCROLLVIEW_EVENT_SCROLLING", "SCROLLVIEW_EVENT_BOUNCE_TOP",
                 "SCROLLVIEW_EVENT_BOUNCE_BOTTOM", "SCROLLVIEW_EVENT_BOUNCE_LEFT", "SCROLLVIEW_EVENT_BOUNCE_RIGHT",
                 "LISTVIEW_ONSELECTEDITEM_START", "LISTVIEW_ONSELECTEDITEM_END"},
    text = "A widget keeps one listener of each kind: a second call replaces the first. A touch listener " ..
           "hears the touches of a widget that is touch-enabled (`setTouchEnabled(true)`); the event " ..
           "numbers are the constants of each widget's function (`TOUCH_EVENT_*` for touches, " ..
           "`CHECKBOX_STATE_EVENT_*`, `SLIDER_PERCENTCHANGED`, `TEXTFIELD_EVENT_*`, `PAGEVIEW_EVENT_TURNING`, " ..
           "`SCROLLVIEW_EVENT_*`, `LISTVIEW_ONSELECTEDITEM_*`). A slider's `SLIDER_PERCENTCHANGED` and a check " ..
           "box's `CHECKBOX_STATE_EVENT_*` come from touches only: `setPercent` and `setSelectedState` send " ..
           "nothing, so a script that sets them tells its own listeners itself. `PAGEVIEW_EVENT_TURNING` comes " ..
           "after every " ..
           "release of a touch on the page view or on a widget in its pages, a plain tap included, once the " ..
           "page has settled (a turn or a slide back takes 0.2 seconds), and after `scrollToPage`; the view " ..
           "moves only while its scene runs, so the event waits while the scene is pushed away. A scroll view " ..
           "sends `SCROLLVIEW_EVENT_SCROLLING` at every move of its content (each drag step, each frame of a " ..
           "scroll-to or a fling); `SCROLLVIEW_EVENT_SCROLL_TO_TOP` (`_BOTTOM`, `_LEFT`, `_RIGHT`) after it " ..
           "each time a move meets that end, and with bounce on also when a release leaves the content pulled " ..
           "past it; `SCROLLVIEW_EVENT_BOUNCE_TOP` (and the others) when the bounce brings it back to that end. " ..
           "Each scroll event comes before the move it tells of: the listener reads where the content is as " ..
           "the move starts, and a position it sets is moved on by the move. " ..
           "The inner container (`getInnerContainer()`) is placed by its bottom left corner: in a view W by H " ..
           "of content w by h, its y runs from H − h (the top of the content shows, as the view starts) to 0 " ..
           "(the bottom shows), its x from W − w to 0 (at 0, as it starts, the left shows); with bounce on, a " ..
           "drag takes it up to a third of the view further either way. A list view sends the scroll events, " ..
           "and `LISTVIEW_ONSELECTEDITEM_START` when a touch begins on a touch-enabled item (or a widget in " ..
           "one), `LISTVIEW_ONSELECTEDITEM_END` when that touch ends or is cancelled; `getCurSelectedIndex()` " ..
           "then answers the item's index. For the listeners of scroll, list and page " ..
           "views: " .. calledAsPlainCode,
    arguments = {
      {name = "sender", type = "Widget", text = "the widget"},
      {name = "type", type = "number", text = "the event, one of the constants of its kind"},
    },
    returns = "Ignored.",
  },
  {
    key = "armature-movement",
    title = "Armature movements",
    register = {"armature:getAnimation():setMovementEventCallFunc(listener)"},
    functions = {"CCArmatureAnimation.setMovementEventCallFunc"},
    text = "Called when a movement of the armature's animation starts, when one that does not loop " ..
           "completes, and when a loop completes. One listener per animation.",
    arguments = {
      {name = "armature", type = "CCArmature", text = "the armature"},
      {name = "movementType", type = "number", values = {0, 1, 2},
       text = "0 the movement starts, 1 it completes, 2 a loop of it completes"},
      {name = "movementId", type = "string", text = "the movement's name"},
    },
    returns = "Ignored.",
  },
  {
    key = "armature-frame",
    title = "Armature frame events",
    register = {"armature:getAnimation():setFrameEventCallFunc(listener)"},
    functions = {"CCArmatureAnimation.setFrameEventCallFunc"},
    text = "Called when the animation passes a frame that carries an event. One listener per animation.",
    arguments = {
      {name = "bone", type = "CCBone", text = "the bone whose frame carries the event"},
      {name = "eventName", type = "string", text = "the event's name"},
      {name = "originFrameIndex", type = "number", text = "the frame the event is set on"},
      {name = "currentFrameIndex", type = "number", text = "the frame the animation is at"},
    },
    returns = "Ignored.",
  },
  {
    key = "armature-load",
    title = "Armature data loaded",
    register = {"CCArmatureDataManager:sharedArmatureDataManager():addArmatureFileInfoAsync(configFile, listener)"},
    functions = {"CCArmatureDataManager.addArmatureFileInfoAsync"},
    text = "Called on the main thread as the files load; at once, inside the call, for a file loaded before.",
    arguments = {
      {name = "progress", type = "number", text = "the share of the files asked for that is loaded, 0 to 1"},
    },
    returns = "Ignored.",
  },
  {
    key = "timeline",
    title = "Node timeline frame events",
    register = {"timeline:setFrameEventCallFunc(listener)"},
    functions = {"ActionTimeline.setFrameEventCallFunc", "ActionTimeline.clearFrameEventCallFunc"},
    text = "Called each time the timeline enters a key frame of an `EventFrame` timeline, which is not once " ..
           "per event: as `gotoFrameAndPlay` (or `gotoFrameAndPause`) starts, for the key frame it starts in; " ..
           "once per pass for a key frame in the middle of its timeline; and on every step at or after the " ..
           "last key frame of its timeline, to the end of the pass, since that key frame's span runs to the " ..
           "end (the step that first passes the duration is played too, with its own frame number, before " ..
           "the timeline starts again or stops). The frame has no functions: a listener tells the events " ..
           "apart by `timeline:getCurrentFrame()`, the frame the action is at, as the example of " ..
           "[node-timeline files](interface-files.md#node-timeline-files) does. One listener per timeline. " ..
           calledAsPlainCode .. " A listener that seeks its timeline back and forth raises its events again " ..
           "inside itself, and ends at the loop's depth.",
    arguments = {
      {name = "frame", type = "userdata", text = "the timeline frame that fired"},
    },
    returns = "Ignored.",
  },
  {
    key = "http",
    title = "HTTP requests",
    register = {"local request = CCHTTPRequest:createWithUrl(listener, url, kCCHTTPRequestMethodGET)",
                "request:start()"},
    functions = {"CCHTTPRequest.createWithUrl", "CCNetwork.createHTTPRequest", "CCHTTPRequest.start"},
    constants = {"kCCHTTPRequestMethodGET", "kCCHTTPRequestMethodPOST"},
    text = "Called on the main thread: once a frame with \"inprogress\" while the transfer runs, then once " ..
           "with how it ended. Read the response from `event.request` in that last call.",
    arguments = {
      {name = "event", type = "table", fields = {
        {name = "name", type = "string", values = {"inprogress", "completed", "cancelled", "failed"}},
        {name = "request", type = "CCHTTPRequest", text = "the request"},
        {name = "dltotal", type = "number", optional = true, text = "bytes to download, with \"inprogress\""},
        {name = "dlnow", type = "number", optional = true, text = "bytes downloaded, with \"inprogress\""},
        {name = "ultotal", type = "number", optional = true, text = "bytes to upload, with \"inprogress\""},
        {name = "ulnow", type = "number", optional = true, text = "bytes uploaded, with \"inprogress\""},
      }},
    },
    returns = "Ignored.",
  },
  {
    key = "websocket",
    title = "WebSocket events",
    register = {"socket:registerScriptHandler(listener, kWebSocketScriptHandlerMessage)"},
    functions = {"WebSocket.registerScriptHandler", "WebSocket.unregisterScriptHandler"},
    constants = {"kWebSocketScriptHandlerOpen", "kWebSocketScriptHandlerMessage", "kWebSocketScriptHandlerClose",
                 "kWebSocketScriptHandlerError"},
    text = "One listener per constant: `kWebSocketScriptHandlerOpen` when the connection opens, " ..
           "`kWebSocketScriptHandlerMessage` for each message, `kWebSocketScriptHandlerClose` when it closes " ..
           "and `kWebSocketScriptHandlerError` when it fails.",
    arguments = {
      {name = "data", type = "string",
       text = "open and close: empty; a text message: its text; a binary message: its bytes; " ..
              "error: \"timeout\", \"connection\" or \"unknown\""},
      {name = "length", type = "number", optional = true, text = "the byte count, for a binary message only"},
    },
    returns = "Ignored.",
  },
  {
    key = "physics",
    title = "Physics collisions",
    register = {"world:addCollisionScriptListener(listener, collisionTypeA, collisionTypeB)"},
    functions = {"CCPhysicsWorld.addCollisionScriptListener", "CCPhysicsWorld.removeCollisionScriptListener"},
    text = "Called while the world steps, for two shapes of the given collision types: \"begin\" when they " ..
           "first touch, \"preSolve\" before and \"postSolve\" after each step solves their contact, " ..
           "\"separate\" when they part. The event object is good only during the call. A sensor shape " ..
           "(`setIsSensor(true)`) meets nothing, but its pairs call the listener: \"begin\", \"preSolve\" at " ..
           "each step while they overlap, and \"separate\"; never \"postSolve\". A velocity set or an impulse " ..
           "applied in the listener counts at once, within the step: in \"begin\" or \"preSolve\" the step " ..
           "then solves the contact from it, so a push away from the other shape carries the body off in that " ..
           "step and one into it is stopped as a fall is; in \"postSolve\" it replaces the velocity the step " ..
           "worked out, and the body moves by it from the next step on.",
    arguments = {
      {name = "phase", type = "string", values = {"begin", "preSolve", "postSolve", "separate"}},
      {name = "event", type = "CCPhysicsCollisionEvent", text = "the bodies, contact points and normal"},
    },
    returns = "From \"begin\": " .. yesText .. " lets the two collide " .. examples(yesOrNo.yes) .. "; anything " ..
              "else makes them pass through each other until they part " .. examples(yesOrNo.no) .. ". From " ..
              "\"preSolve\", the same answers: a yes keeps this step's contact, anything else ignores it. Ignored " ..
              "for \"postSolve\" and \"separate\".",
    answers = yesOrNo,
  },
  {
    key = "assets",
    title = "Asset updates",
    register = {"manager:registerScriptHandler(listener)"},
    functions = {"AssetsManager.registerScriptHandler", "AssetsManager.unregisterScriptHandler"},
    text = "Called on the main thread while `update` downloads and unpacks a new package.",
    arguments = {
      {name = "message", type = "string",
       text = "the download's progress in percent, as text (\"0\" to \"100\"), then \"success\", or " ..
              "\"errorNoNewVersion\", \"errorNetwork\", \"errorCreateFile\" or \"errorUncompress\""},
    },
    returns = "Ignored.",
  },
  {
    key = "alert",
    title = "Native alert buttons",
    register = {"CCNative:createAlert(title, message, cancelButtonTitle)", "CCNative:addAlertButton(title)",
                "CCNative:showAlert(listener)"},
    functions = {"CCNative.createAlert", "CCNative.addAlertButton", "CCNative.showAlert"},
    text = "Called once, when the player taps a button of the alert; the alert is gone by then.",
    arguments = {
      {name = "event", type = "table", fields = {
        {name = "action", type = "string", values = {"clicked"}},
        {name = "buttonIndex", type = "number",
         text = "the button, from 1: the cancel button first, then the added ones in order " ..
                "(`addAlertButton`'s answer plus 1)"},
      }},
    },
    returns = "Ignored.",
  },
  {
    key = "texture",
    title = "Images loaded in the background",
    register = {"CCTextureCache:sharedTextureCache():addImageAsync(path, listener)"},
    functions = {"CCTextureCache.addImageAsync"},
    text = "Called on the main thread once the image is loaded, or could not be.",
    arguments = {
      {name = "name", type = "string", values = {"addImageAsync"}},
      {name = "texture", type = "CCTexture2D", optional = true, text = "the texture; nothing when loading failed"},
    },
    returns = "Ignored.",
  },
  {
    key = "dragonbones",
    title = "Skeleton animation events",
    register = {"skeleton:registerScriptHandler(listener, AnimationEvent.COMPLETE)"},
    functions = {"CCDragonBones.registerScriptHandler", "CCDragonBones.unregisterScriptHandler"},
    constants = {"AnimationEvent.START", "AnimationEvent.COMPLETE", "AnimationEvent.LOOP_COMPLETE",
                 "AnimationEvent.FADE_IN", "AnimationEvent.FADE_OUT", "AnimationEvent.FADE_IN_COMPLETE",
                 "AnimationEvent.FADE_OUT_COMPLETE", "AnimationEvent.MOVEMENT_CHANGE",
                 "FrameEvent.MOVEMENT_FRAME_EVENT", "FrameEvent.ANIMATION_FRAME_EVENT", "FrameEvent.BONE_FRAME_EVENT"},
    text = "One listener per event type (the string constants of `AnimationEvent` and `FrameEvent`). The " ..
           "event object is good only during the call.",
    arguments = {
      {name = "event", type = "Event", text = "an `AnimationEvent` or a `FrameEvent`"},
    },
    returns = "Ignored.",
  },
  {
    key = "dragonbones-load",
    title = "Skeleton data loaded",
    register = {"CCDBManager:getInstance():loadDataAsync(skeletonFile, textureFile, skeletonName, atlasName, listener)"},
    functions = {"CCDBManager.loadDataAsync", "CCDBManager.loadDataByDirAsync"},
    text = "Called on the main thread once the skeleton and its texture are loaded.",
    arguments = {
      {name = "name", type = "string", values = {"loadDataFilesAsync"}},
    },
    returns = "Ignored.",
  },
  {
    key = "config",
    title = "Trigger configuration",
    register = {"function __onParseConfig(kind, text) ... end"},
    functions = {},
    text = "A global function, not a listener: the studio's scene reader calls it with the triggers of a " ..
           "scene file, when the global exists.",
    arguments = {
      {name = "kind", type = "number", values = {1}, text = "1: the text is JSON"},
      {name = "text", type = "string", text = "the triggers' configuration"},
    },
    returns = "`true` when the script took the configuration.",
  },
}
