/*
 * Turns the binary form of a builder scene into a node tree with its animation managers. load
 * fetches the bytes, readNodeGraphFromData resets the state and starts playback, and readFile
 * walks header, string table, sequences and node records in stream order. The read methods share
 * one cursor and one sticky failure flag: after a failure they return zero or empty values, and
 * the load ends in null. A nested scene file gets a reader of its own, which shares the owner, the
 * nested-load counter and the dictionary of root nodes and managers with the reader that opened
 * it.
 */
#include "extensions/builder_reader/CCBReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCData.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/ResourcePaths.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "extensions/builder_reader/CCBAnimationManager.h"
#include "extensions/builder_reader/CCBRelativePositioning.h"
#include "extensions/builder_reader/CCBSequence.h"
#include "extensions/builder_reader/CCBValue.h"
#include "extensions/builder_reader/CCNodeLoader.h"
#include "extensions/builder_reader/CCNodeLoaderLibrary.h"

namespace cocos2d::extension {

namespace {

// The bytes 'i', 'b', 'c', 'c' read as a little-endian integer: 0x69 is the lowest byte.
constexpr int kMagic = 0x63636269;
constexpr int kVersion = 5;
constexpr const char* kExtension = ".ccbi";

// The caller owns the reference that new gives, unlike the autoreleased result of CCArray::create,
// so the members filled from here are released by hand.
CCArray* newArray() {
  auto* array = new CCArray();
  array->init();
  return array;
}

CCArray* stringsOf(const std::vector<std::string>& names) {
  CCArray* array = CCArray::create();
  for (const std::string& name : names) array->addObject(CCString::create(name));
  return array;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

CCSize windowSize() { return CCDirector::sharedDirector()->getWinSize(); }

// Bytes as a log line shows them: printable ASCII as it is, others as \xNN.
std::string shownBytes(const unsigned char* bytes, size_t count) {
  std::string shown;
  for (size_t i = 0; i < count; ++i) {
    // The quote and the backslash are escaped too, so that the result stays unambiguous between
    // the quotes of a log line.
    if (bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '\'' && bytes[i] != '\\') {
      shown += static_cast<char>(bytes[i]);
      continue;
    }
    // Room for the backslash, the x, two hex digits and the terminating zero.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", bytes[i]);
    shown += escaped;
  }
  return shown;
}

// The file's bytes, or null with a log line naming it.
CCData* readWholeFile(const std::string& name, std::string* fullPath) {
  *fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(name.c_str());
  unsigned long size = 0;
  unsigned char* bytes = CCFileUtils::sharedFileUtils()->getFileData(fullPath->c_str(), "rb", &size);
  if (bytes == nullptr) {
    ccSayFileNotRead("CCBReader: scene file", name);
    return nullptr;
  }
  // The caller owns this reference and has to release it. The full path has been written by now,
  // and it is written even when the read fails.
  auto* data = new CCData(bytes, size);
  delete[] bytes;
  return data;
}

// Counts node levels for the life of one record.
class DepthGuard {
 public:
  // The destructor takes the level back on every way out of the record, early returns included.
  explicit DepthGuard(int* depth) : depth_(depth) { ++*depth_; }
  ~DepthGuard() { --*depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int* depth_;
};

// Walks the whole subtree. It has to run before the managers are stored as user objects, or it
// would wipe them out again.
void clearUserObjects(CCNode* node) {
  node->setUserObject(nullptr);
  CCObject* child = nullptr;
  CCARRAY_FOREACH(node->getChildren(), child) clearUserObjects(static_cast<CCNode*>(child));
}

}  // namespace

CCBFile::~CCBFile() = default;

CCBFile* CCBFile::create() {
  auto* file = new CCBFile();
  if (!file->init()) {
    file->release();
    return nullptr;
  }
  file->autorelease();
  return file;
}

void CCBFile::setFileNode(CCNode* node) { m_pCCBFileNode.hold(node); }

CCBReader::CCBReader(CCNodeLoaderLibrary* library, CCBMemberVariableAssigner* assigner, CCBSelectorResolver* resolver,
                     CCNodeLoaderListener* listener)
    : m_pNodeLoaderLibrary(library),
      m_pNodeLoaderListener(listener),
      m_pMemberVariableAssigner(assigner),
      m_pSelectorResolver(resolver) {
  // Only the library gets a reference here and loses it in the destructor. The assigner, resolver
  // and listener are not retained, so they have to outlive their use by this reader.
  CC_SAFE_RETAIN(m_pNodeLoaderLibrary);
  startClean();
}

// Makes the reader of a nested file. Open files and node depth are copied, since they describe the
// path down to this file, while the nested-load counter is shared through its pointer, so that its
// limit covers the whole load. The owner is not copied; takeData sets it. startClean leaves the
// copied values alone.
CCBReader::CCBReader(CCBReader* reader) {
  if (reader != nullptr) {
    m_loadedSpriteSheets = reader->m_loadedSpriteSheets;
    m_pNodeLoaderLibrary = reader->m_pNodeLoaderLibrary;
    m_pMemberVariableAssigner = reader->m_pMemberVariableAssigner;
    m_pSelectorResolver = reader->m_pSelectorResolver;
    m_pNodeLoaderListener = reader->m_pNodeLoaderListener;
    m_sCCBRootPath = reader->m_sCCBRootPath;
    m_openFiles = reader->m_openFiles;
    m_nNodeDepth = reader->m_nNodeDepth;
    m_pNestedLoads = reader->m_pNestedLoads;
  }
  CC_SAFE_RETAIN(m_pNodeLoaderLibrary);
  startClean();
}

CCBReader::CCBReader() { startClean(); }

CCBReader::~CCBReader() {
  CC_SAFE_RELEASE(m_pData);
  CC_SAFE_RELEASE(m_pOwner);
  CC_SAFE_RELEASE(m_pAnimationManager);
  CC_SAFE_RELEASE(m_pNodeLoaderLibrary);
  CC_SAFE_RELEASE(m_pOwnerOutletNodes);
  CC_SAFE_RELEASE(m_pOwnerCallbackNodes);
  CC_SAFE_RELEASE(m_pOwnerCallbackControlEvents);
  CC_SAFE_RELEASE(m_pNodesWithAnimationManagers);
  CC_SAFE_RELEASE(m_pAnimationManagersForNodes);
  delete m_pAnimatedProperties;
}

// Brings the reader to the state before a load; the constructors call it, and so does a second
// load on the same reader. The root path, the set of loaded sprite sheets and the open files
// survive it, and the old owner stays retained until takeData replaces it.
void CCBReader::startClean() {
  CC_SAFE_RELEASE_NULL(m_pData);
  m_pBytes = nullptr;
  m_nSize = 0;
  m_nCurrentByte = 0;
  m_nCurrentBit = 0;
  m_bFailed = false;
  m_stringCache.clear();
  m_ownerOutletNames.clear();
  m_ownerCallbackNames.clear();
  for (CCArray** array : {&m_pOwnerOutletNodes, &m_pOwnerCallbackNodes, &m_pOwnerCallbackControlEvents}) {
    CC_SAFE_RELEASE(*array);
    *array = newArray();
  }
  CC_SAFE_RELEASE_NULL(m_pNodesWithAnimationManagers);
  CC_SAFE_RELEASE_NULL(m_pAnimationManagersForNodes);
  CC_SAFE_RELEASE(m_pAnimationManager);
  // A new manager rather than an emptied one: the document loaded before may still be on screen,
  // with its root holding the old manager.
  m_pAnimationManager = new CCBAnimationManager();
  m_pAnimationManager->setRootContainerSize(windowSize());
  // Borrowed, not owned: readNodeGraphFromData makes this dictionary autoreleased, and it serves
  // one load.
  m_pAnimationManagers = nullptr;
  m_bScriptControlled = false;
  m_nNestedLoads = 0;
}

CCNode* CCBReader::load(const char* fileName) { return load(fileName, nullptr); }

CCNode* CCBReader::load(const char* fileName, CCObject* owner) { return load(fileName, owner, windowSize()); }

CCNode* CCBReader::load(const char* fileName, CCObject* owner, const CCSize& parentSize) {
  if (fileName == nullptr || fileName[0] == '\0') return nullptr;
  std::string name = fileName;
  // Both "menu" and "menu.ccbi" lead to "menu.ccbi".
  if (!endsWith(name, kExtension)) name += kExtension;
  std::string fullPath;
  CCData* data = readWholeFile(name, &fullPath);
  if (data == nullptr) return nullptr;
  // The chain of open files starts with this one, so a nested file that names it again is
  // recognised as a loop.
  m_openFiles.assign(1, fullPath);
  // Log lines name the file through this member. It is cleared after the read, so that data handed
  // in directly later is not reported under an old name.
  m_sFileName = name;
  CCNode* root = readNodeGraphFromData(data, owner, parentSize);
  m_sFileName.clear();
  // takeData has retained the data for the reader, so this drops just the reference from
  // readWholeFile.
  data->release();
  return root;
}

// Puts the cursor at the start of new data, which must not be null. Both data and owner are
// retained before the old ones are released, so passing the same object again does not destroy it.
void CCBReader::takeData(CCData* data, CCObject* owner) {
  CC_SAFE_RETAIN(data);
  CC_SAFE_RELEASE(m_pData);
  m_pData = data;
  // Points into the data object, and so is valid only while m_pData keeps that object.
  m_pBytes = data->getBytes();
  m_nSize = static_cast<size_t>(data->getSize());
  m_nCurrentByte = 0;
  m_nCurrentBit = 0;
  CC_SAFE_RETAIN(owner);
  CC_SAFE_RELEASE(m_pOwner);
  m_pOwner = owner;
  m_pAnimationManager->setOwner(owner);
}

CCNode* CCBReader::readNodeGraphFromData(CCData* data, CCObject* owner, const CCSize& parentSize) {
  if (data == nullptr) return nullptr;
  // The constructor has already cleaned a fresh reader, so the first load keeps the manager made
  // there; later loads get a new one.
  if (m_bUsed) startClean();
  m_bUsed = true;
  takeData(data, owner);
  m_pAnimationManager->setRootContainerSize(parentSize);

  // Maps each root node, its pointer used as an integer key, to the manager of its file. Nested
  // readers add their own entries to it while the tree is read.
  CCDictionary* managers = CCDictionary::create();
  CCNode* root = readFile(true, managers);
  if (root == nullptr) return nullptr;

  // An id of -1 means that no sequence starts by itself. For a script-controlled document the
  // start is left to the script.
  if (m_pAnimationManager->getAutoPlaySequenceId() != -1 && !m_bScriptControlled)
    m_pAnimationManager->runAnimationsForSequenceIdTweenDuration(m_pAnimationManager->getAutoPlaySequenceId(), 0);
  if (m_bScriptControlled) {
    // These two lists run in parallel: the node at an index belongs to the manager at the same
    // index. They stay null for a document that is not script-controlled.
    m_pNodesWithAnimationManagers = newArray();
    m_pAnimationManagersForNodes = newArray();
  }
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(managers, element) {
    auto* node = reinterpret_cast<CCNode*>(element->getIntKey());
    // Done only now, when the tree is complete and readFile has cleared the user objects.
    node->setUserObject(element->getObject());
    if (m_bScriptControlled) {
      m_pNodesWithAnimationManagers->addObject(node);
      m_pAnimationManagersForNodes->addObject(element->getObject());
    }
  }
  return root;
}

CCNode* CCBReader::readFile(bool cleanUp, CCDictionary* managers) {
  // The order is that of the stream. The string table has to come before the sequences and nodes,
  // which refer to its entries by index.
  if (!readHeader() || !readStringCache() || !readSequences()) return nullptr;
  m_pAnimationManagers = managers;
  CCNode* root = readNodeGraph(nullptr);
  if (m_bFailed || root == nullptr) return nullptr;
  managers->setObject(m_pAnimationManager, reinterpret_cast<intptr_t>(root));
  // Only the outermost file cleans up, as its tree already contains the nested ones.
  if (cleanUp) clearUserObjects(root);
  return root;
}

bool CCBReader::readHeader() {
  if (m_nSize < 4) {
    fail("the data ends before the header");
    return false;
  }
  // Put together byte by byte, so the result does not depend on the byte order or alignment rules
  // of the machine.
  const int magic =
      static_cast<int>(static_cast<unsigned int>(m_pBytes[0]) | static_cast<unsigned int>(m_pBytes[1]) << 8 |
                       static_cast<unsigned int>(m_pBytes[2]) << 16 | static_cast<unsigned int>(m_pBytes[3]) << 24);
  if (magic != kMagic) {
    ccSayOnceOfSource(
        m_sFileName,
        ccFormat("CCBReader: %s is not a scene file of the builder: it begins with '%s' where one begins with 'ibcc'; "
                 "the scene file is not loaded",
                 shownFileName().c_str(), shownBytes(m_pBytes, 4).c_str()));
    // A wrong magic or version returns false without setting the failure flag. For a nested file
    // this means that loadNestedFile returns null and the outer file reads on, whereas truncated
    // data fails the whole load.
    return false;
  }
  m_nCurrentByte = 4;
  const int version = readInt(false);
  if (m_bFailed) return false;
  if (version != kVersion) {
    ccSayOnceOfSource(m_sFileName, ccFormat("WARNING! Incompatible ccbi file version (file: %d reader: %d) in %s",
                                            version, kVersion, shownFileName().c_str()));
    return false;
  }
  // The flag also changes the format: node records of a script-controlled document carry an
  // additional controller name.
  m_bScriptControlled = readBool();
  m_pAnimationManager->setScriptControlled(m_bScriptControlled);
  return !m_bFailed;
}

bool CCBReader::readStringCache() {
  const unsigned int count = readCount();
  for (unsigned int i = 0; i < count && !m_bFailed; ++i) m_stringCache.push_back(readUTF8());
  return !m_bFailed;
}

bool CCBReader::readSequences() {
  CCArray* sequences = m_pAnimationManager->getSequences();
  const unsigned int count = readCount();
  for (unsigned int i = 0; i < count && !m_bFailed; ++i) {
    auto* sequence = new CCBSequence();
    sequence->autorelease();
    // The setters are called in stream order; swapping two of them would read the wrong bytes.
    sequence->setDuration(readFloat());
    sequence->setName(readCachedString().c_str());
    sequence->setSequenceId(readInt(false));
    // Signed, unlike the sequence's own id, so that -1 can be stored.
    sequence->setChainedSequenceId(readInt(true));
    readCallbackKeyframes(sequence);
    readSoundKeyframes(sequence);
    // A sequence cut off by a failure is dropped and never reaches the manager.
    if (!m_bFailed) sequences->addObject(sequence);
  }
  m_pAnimationManager->setAutoPlaySequenceId(readInt(true));
  return !m_bFailed;
}

void CCBReader::readCallbackKeyframes(CCBSequence* sequence) {
  const unsigned int count = readCount();
  // Without keyframes the sequence gets no channel from here.
  if (count == 0) return;
  CCBSequenceProperty* channel = CCBSequenceProperty::create();
  for (unsigned int i = 0; i < count && !m_bFailed; ++i) {
    const float time = readFloat();
    const std::string name = readCachedString();
    const int targetType = readInt(false);
    auto* keyframe = new CCBKeyframe();
    keyframe->autorelease();
    keyframe->setTime(time);
    keyframe->setValue(CCArray::create(CCString::create(name), CCString::createWithFormat("%d", targetType), nullptr));
    channel->getKeyframes()->addObject(keyframe);
    // The key joins type and name: target type 1 and name "jump" give "1:jump".
    // setCallFuncForLuaCallbackNamed takes a key as well.
    if (m_bScriptControlled)
      m_pAnimationManager->getKeyframeCallbacks()->addObject(
          CCString::createWithFormat("%d:%s", targetType, name.c_str()));
  }
  sequence->setCallbackChannel(channel);
}

void CCBReader::readSoundKeyframes(CCBSequence* sequence) {
  const unsigned int count = readCount();
  if (count == 0) return;
  CCBSequenceProperty* channel = CCBSequenceProperty::create();
  for (unsigned int i = 0; i < count && !m_bFailed; ++i) {
    const float time = readFloat();
    const std::string written = readCachedString();
    // Sounds are played by the name as written, without the root path.
    std::string file;
    // A refused name leaves file empty, but the keyframe is still added, and its three floats
    // still have to be read to keep the cursor in step.
    if (!m_bFailed) resolveFileName(written, "sound", &file, false);
    const float pitch = readFloat();
    const float pan = readFloat();
    const float gain = readFloat();
    auto* keyframe = new CCBKeyframe();
    keyframe->autorelease();
    keyframe->setTime(time);
    // The numbers are kept as text, so a pitch of 0.5 is stored as "0.500000". They were read into
    // locals first because C++ does not fix the order in which arguments are evaluated.
    keyframe->setValue(CCArray::create(CCString::create(file), CCString::createWithFormat("%f", double(pitch)),
                                       CCString::createWithFormat("%f", double(pan)),
                                       CCString::createWithFormat("%f", double(gain)), nullptr));
    channel->getKeyframes()->addObject(keyframe);
  }
  sequence->setSoundChannel(channel);
}

CCNode* CCBReader::readNodeGraph(CCNode* parent) {
  DepthGuard depth(&m_nNodeDepth);
  // The depth counts on through nested files, since a nested reader starts from the depth of the
  // one that made it. This bounds the recursion on the call stack.
  if (m_nNodeDepth > kMaxNodeDepth) {
    fail("node records nest too deep");
    return nullptr;
  }
  // Children are read while the parent's record is still open, so the parent's set of animated
  // names is put aside here and restored below. The set made for this record is deleted whether or
  // not reading succeeded.
  std::set<std::string>* outerProperties = m_pAnimatedProperties;
  m_pAnimatedProperties = nullptr;
  CCNode* node = readNodeRecord(parent);
  delete m_pAnimatedProperties;
  m_pAnimatedProperties = outerProperties;
  return m_bFailed ? nullptr : node;
}

// Reads one node in stream order: class, optional controller name, outlet, animated properties,
// plain properties, then children. The node exists before its children are read, because they need
// it as their parent.
CCNode* CCBReader::readNodeRecord(CCNode* parent) {
  const std::string className = readCachedString();
  std::string controllerName;
  if (m_bScriptControlled) controllerName = readCachedString();
  const int assignmentType = readInt(false);
  std::string assignmentName;
  if (assignmentType != 0) assignmentName = readCachedString();
  if (m_bFailed) return nullptr;

  CCNodeLoader* loader = m_pNodeLoaderLibrary != nullptr ? m_pNodeLoaderLibrary->getLoader(className.c_str()) : nullptr;
  if (loader == nullptr) {
    ccSayOnceOfSource(m_sFileName, ccFormat("no corresponding node loader for %s", className.c_str()));
    return nullptr;
  }
  CCNode* node = loader->loadNode(parent, this);
  if (node == nullptr) {
    fail("a node loader made no node");
    return nullptr;
  }
  // A parent is made before its children, so the first node made is the root of the file.
  if (m_pAnimationManager->getRootNode() == nullptr) m_pAnimationManager->setRootNode(node);
  if (m_bScriptControlled && node == m_pAnimationManager->getRootNode())
    m_pAnimationManager->setDocumentControllerName(controllerName);

  // Filled by readAnimatedProperties, and in place before the loader reads the plain properties.
  m_pAnimatedProperties = new std::set<std::string>();
  if (!readAnimatedProperties(node)) return nullptr;
  loader->readProperties(node, parent, this);
  if (m_bFailed) return nullptr;

  bool replaced = false;
  if (auto* file = dynamic_cast<CCBFile*>(node); file != nullptr && file->getFileNode() != nullptr) {
    // The nested root takes the place of the placeholder. It inherits position, rotation, scale
    // and tag, is made visible, and from here on receives the outlet and the children of this
    // record.
    CCNode* embedded = file->getFileNode();
    embedded->setPosition(file->getPosition());
    embedded->setRotation(file->getRotation());
    embedded->setScaleX(file->getScaleX());
    embedded->setScaleY(file->getScaleY());
    embedded->setTag(file->getTag());
    embedded->setVisible(true);
    // The document's root must stay a node of the tree that is handed out.
    if (m_pAnimationManager->getRootNode() == file) m_pAnimationManager->setRootNode(embedded);
    // Timelines of the outer file were registered for the placeholder above; moved over, they
    // animate the node that is really in the tree.
    m_pAnimationManager->moveAnimationsFromNode(file, embedded);
    // The placeholder may hold the last reference. Retain with autorelease keeps the nested root
    // alive after setFileNode lets go, until a parent or the caller takes it.
    embedded->retain();
    embedded->autorelease();
    file->setFileNode(nullptr);
    node = embedded;
    replaced = true;
  }

  if (assignmentType != 0) assignOutlet(node, assignmentType, assignmentName);
  assignCustomProperties(node, loader);

  const unsigned int childCount = readCount();
  for (unsigned int i = 0; i < childCount && !m_bFailed; ++i) {
    CCNode* child = readNodeGraph(node);
    if (child != nullptr) node->addChild(child);
  }
  // Checked again after the children, so that no listener hears of a node whose subtree is
  // incomplete.
  if (m_bFailed) return nullptr;

  // A nested root has already been announced by the reader of its own file; announcing it here
  // would do so twice. Otherwise a node that is itself a listener takes precedence over the
  // reader's listener.
  if (!replaced) {
    if (auto* listener = dynamic_cast<CCNodeLoaderListener*>(node)) {
      listener->nodeLoaded(node, loader);
    } else if (m_pNodeLoaderListener != nullptr) {
      m_pNodeLoaderListener->nodeLoaded(node, loader);
    }
  }
  return node;
}

// Collects the node's timelines into dictionaries and hands them to the manager in one go at the
// end, so a record that breaks off leaves nothing registered.
bool CCBReader::readAnimatedProperties(CCNode* node) {
  CCDictionary* sequences = CCDictionary::create();
  const unsigned int sequenceCount = readCount();
  for (unsigned int i = 0; i < sequenceCount && !m_bFailed; ++i) {
    const int sequenceId = readInt(false);
    CCDictionary* properties = CCDictionary::create();
    const unsigned int propertyCount = readCount();
    for (unsigned int j = 0; j < propertyCount && !m_bFailed; ++j) {
      CCBSequenceProperty* property = CCBSequenceProperty::create();
      property->setName(readCachedString().c_str());
      property->setType(readInt(false));
      // Names from all sequences go into one set, which says that a property is animated but not
      // in which sequence.
      m_pAnimatedProperties->insert(property->getName());
      const unsigned int keyframeCount = readCount();
      for (unsigned int k = 0; k < keyframeCount && !m_bFailed; ++k) {
        bool ok = true;
        // The property type has to be known by now, as it decides how many bytes the value of a
        // keyframe takes.
        CCObject* keyframe = readKeyframe(property->getType(), &ok);
        if (ok) property->getKeyframes()->addObject(keyframe);
      }
      properties->setObject(property, property->getName());
    }
    sequences->setObject(properties, sequenceId);
  }
  if (m_bFailed) return false;
  // A node without sequences is not registered, so the manager does not keep it as an animated
  // node.
  if (sequenceCount > 0) m_pAnimationManager->addNode(node, sequences);
  return true;
}

CCObject* CCBReader::readKeyframe(int propertyType, bool* ok) {
  auto* keyframe = new CCBKeyframe();
  keyframe->autorelease();
  keyframe->setTime(readFloat());
  const int easingType = readInt(false);
  keyframe->setEasingType(easingType);
  // Only easing types 2 to 7 are followed by an option in the stream. Reading one for type 1, say,
  // would swallow the first bytes of the value.
  keyframe->setEasingOpt(easingType >= 2 && easingType <= 7 ? readFloat() : 0.0f);
  CCObject* value = nullptr;
  switch (propertyType) {
    case kCCBPropTypePosition:
    case kCCBPropTypeScaleLock:
    case kCCBPropTypeFloatXY: {
      // Locals fix the order, x before y; two reads inside the argument list could run in either
      // order.
      const float x = readFloat();
      const float y = readFloat();
      value = CCArray::create(CCBValue::create(x), CCBValue::create(y), nullptr);
      break;
    }
    case kCCBPropTypeDegrees:
      value = CCBValue::create(readFloat());
      break;
    case kCCBPropTypeCheck:
      value = CCBValue::create(readBool());
      break;
    case kCCBPropTypeByte:
      value = CCBValue::create(readByte());
      break;
    case kCCBPropTypeColor3: {
      ccColor3B color;
      color.r = readByte();
      color.g = readByte();
      color.b = readByte();
      value = ccColor3BWapper::create(color);
      break;
    }
    case kCCBPropTypeSpriteFrame: {
      const std::string sheet = readCachedString();
      const std::string file = readCachedString();
      if (!m_bFailed) value = spriteFrameFor(sheet, file);
      break;
    }
    // Other types consume no value bytes, and the keyframe is kept with a null value.
    default:
      break;
  }
  keyframe->setValue(value);
  *ok = !m_bFailed;
  return keyframe;
}

// Passes a named node to whoever asked for it; the caller has ruled out type 0. For scripts, name
// and node are appended to parallel lists, those of the document for type 1 and those of the owner
// for any other type. Otherwise the node is assigned at once to the root (1) or the owner (2), and
// other types are dropped.
void CCBReader::assignOutlet(CCNode* node, int assignmentType, const std::string& name) {
  if (m_bScriptControlled) {
    if (assignmentType == 1) {
      m_pAnimationManager->addDocumentOutletName(name);
      m_pAnimationManager->addDocumentOutletNode(node);
    } else {
      addOwnerOutletName(name);
      addOwnerOutletNode(node);
    }
    return;
  }
  CCObject* target = assignmentType == 1   ? static_cast<CCObject*>(m_pAnimationManager->getRootNode())
                     : assignmentType == 2 ? m_pOwner
                                           : nullptr;
  if (target == nullptr) return;
  bool assigned = false;
  if (auto* assigner = dynamic_cast<CCBMemberVariableAssigner*>(target))
    assigned = assigner->assignMemberVariable(target, name.c_str(), node);
  // The target is asked first; the reader's assigner steps in when the target is no assigner or
  // declines the name.
  if (!assigned && m_pMemberVariableAssigner != nullptr)
    m_pMemberVariableAssigner->assignMemberVariable(target, name.c_str(), node);
}

void CCBReader::assignCustomProperties(CCNode* node, CCNodeLoader* loader) {
  CCDictionary* properties = loader->getCustomProperties();
  // Custom properties are handed over only outside script control, and only to a node that is an
  // assigner itself. The reader's assigner is then the fallback for each value the node declines.
  if (properties->count() == 0 || m_bScriptControlled) return;
  auto* assigner = dynamic_cast<CCBMemberVariableAssigner*>(node);
  if (assigner == nullptr) return;
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(properties, element) {
    auto* value = static_cast<CCBValue*>(element->getObject());
    if (!assigner->assignCustomProperty(node, element->getStrKey(), value) && m_pMemberVariableAssigner != nullptr)
      m_pMemberVariableAssigner->assignCustomProperty(node, element->getStrKey(), value);
  }
}

// Reads another scene file inside the current load and returns its root. Where it returns null
// without a failure, as for a file that can't be read, the outer file goes on without it; a
// failure inside the nested file ends the whole load.
CCNode* CCBReader::loadNestedFile(const std::string& fileName, CCNode* parent) {
  std::string path;
  if (m_bFailed || !resolveFileName(fileName, "scene file", &path)) return nullptr;
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  // Removes an extension but not a dot in a folder name: "hud.ccb" becomes "hud.ccbi", and
  // "a.b/hud" becomes "a.b/hud.ccbi".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  path += kExtension;
  if (m_openFiles.size() >= kMaxNestedFiles) {
    fail("scene files nest too deep");
    return nullptr;
  }
  // Counts all nested loads of the whole tree, not just the open chain. Without it, files that
  // each nest several others could multiply the work while staying within the depth limit.
  if (++*m_pNestedLoads > kMaxNestedLoads) {
    fail("a scene file nests too many files");
    return nullptr;
  }
  const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path.c_str());
  // Full paths are compared, so two names that lead to the same file are seen as one. Only files
  // still open count: nesting a file twice side by side is allowed.
  if (std::find(m_openFiles.begin(), m_openFiles.end(), fullPath) != m_openFiles.end()) {
    ccSayOnceOfSource(m_sFileName, ccFormat("CCBReader: the scene file %s nests itself", ccQuoted(path).c_str()));
    fail("a scene file nests itself");
    return nullptr;
  }
  std::string readPath;
  CCData* data = readWholeFile(path, &readPath);
  if (data == nullptr) return nullptr;

  auto* reader = new CCBReader(this);
  reader->autorelease();
  // Marks the reader as used, since its data comes in past readNodeGraphFromData.
  reader->m_bUsed = true;
  reader->m_openFiles.push_back(fullPath);
  reader->m_sFileName = path;
  // Sizes relative to the container refer to the parent's content. A nested file that is itself
  // the root of the outer one has no parent and takes over the outer container size.
  reader->m_pAnimationManager->setRootContainerSize(parent != nullptr ? parent->getContentSize()
                                                                      : m_pAnimationManager->getRootContainerSize());
  reader->takeData(data, m_pOwner);
  data->release();
  // Passing the same dictionary on makes the outermost load store this file's manager on its root
  // as well.
  CCNode* root = reader->readFile(false, m_pAnimationManagers);
  if (reader->m_bFailed) {
    m_bFailed = true;
    return nullptr;
  }
  CCBAnimationManager* nested = reader->m_pAnimationManager;
  // Nested files start their sequence here, as readNodeGraphFromData does so just for the
  // outermost file.
  if (root != nullptr && nested->getAutoPlaySequenceId() != -1)
    nested->runAnimationsForSequenceIdTweenDuration(nested->getAutoPlaySequenceId(), 0);

  // With no owner object to receive them, the owner's callbacks and outlets are passed up one
  // level. Repeated at each level, this brings them to the outermost reader. Names, nodes and
  // events are appended together, so their indexes keep matching.
  if (m_bScriptControlled && reader->m_bScriptControlled && reader->m_pOwner == nullptr) {
    m_ownerCallbackNames.insert(m_ownerCallbackNames.end(), reader->m_ownerCallbackNames.begin(),
                                reader->m_ownerCallbackNames.end());
    m_pOwnerCallbackNodes->addObjectsFromArray(reader->m_pOwnerCallbackNodes);
    m_pOwnerCallbackControlEvents->addObjectsFromArray(reader->m_pOwnerCallbackControlEvents);
    m_ownerOutletNames.insert(m_ownerOutletNames.end(), reader->m_ownerOutletNames.begin(),
                              reader->m_ownerOutletNames.end());
    m_pOwnerOutletNodes->addObjectsFromArray(reader->m_pOwnerOutletNodes);
  }
  return root;
}

bool CCBReader::resolveFileName(const std::string& fileName, const char* what, std::string* path,
                                bool underRootPath) const {
  const std::string folder = underRootPath ? m_sCCBRootPath : std::string();
  // A name that does not climb is simply joined to the folder. One that does is resolved together
  // with the folder and may leave the root path, but not the resource folders. On refusal the
  // function returns false and leaves *path untouched.
  if (!ccPathClimbs(fileName)) {
    *path = folder + fileName;
    return true;
  }
  std::string resolved = ccPathInsideResources(folder, fileName);
  if (resolved.empty()) {
    if (folder.empty()) {
      ccSayOnceOfSource(m_sFileName, ccFormat("CCBReader: the %s %s leaves the resource folders; ignored", what,
                                              ccQuoted(fileName).c_str()));
    } else {
      ccSayOnceOfSource(m_sFileName,
                        ccFormat("CCBReader: the %s %s under the root path %s leaves the resource folders; ignored",
                                 what, ccQuoted(fileName).c_str(), ccQuoted(folder).c_str()));
    }
    return false;
  }
  *path = std::move(resolved);
  return true;
}

CCSpriteFrame* CCBReader::spriteFrameFor(const std::string& spriteSheet, const std::string& spriteFile) {
  if (spriteFile.empty()) return nullptr;
  std::string path;
  if (!spriteSheet.empty()) {
    if (!resolveFileName(spriteSheet, "sprite sheet", &path)) return nullptr;
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    // insert reports whether the path is new, so this reader hands a sheet to the frame cache only
    // the first time it meets it.
    if (m_loadedSpriteSheets.insert(path).second) frames->addSpriteFramesWithFile(path.c_str());
    return frames->spriteFrameByName(spriteFile.c_str());
  }
  if (!resolveFileName(spriteFile, "image", &path)) return nullptr;
  CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(path.c_str());
  if (texture == nullptr) return nullptr;
  const CCSize size = texture->getContentSize();
  // Without a sheet the frame covers the whole image: a texture of 64 by 32 gives the rectangle 0,
  // 0, 64, 32.
  return CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, size.width, size.height));
}

CCArray* CCBReader::getOwnerOutletNames() const { return stringsOf(m_ownerOutletNames); }

CCArray* CCBReader::getOwnerCallbackNames() const { return stringsOf(m_ownerCallbackNames); }

void CCBReader::setResolutionScale(float scale) { ccbSetResolutionScale(scale); }

float CCBReader::getResolutionScale() { return ccbResolutionScale(); }

void CCBReader::addOwnerOutletName(const std::string& name) { m_ownerOutletNames.push_back(name); }

void CCBReader::addOwnerOutletNode(CCNode* node) {
  // Names and nodes are matched by index, so a caller that has added a name has to pass a real
  // node here to keep the lists in step.
  if (node != nullptr) m_pOwnerOutletNodes->addObject(node);
}

void CCBReader::addOwnerCallbackName(const std::string& name) { m_ownerCallbackNames.push_back(name); }

void CCBReader::addOwnerCallbackNode(CCNode* node) {
  if (node != nullptr) m_pOwnerCallbackNodes->addObject(node);
}

void CCBReader::addOwnerCallbackControlEvents(unsigned int controlEvents) {
  // Boxed as a signed integer, because the array holds objects.
  m_pOwnerCallbackControlEvents->addObject(CCInteger::create(static_cast<int>(controlEvents)));
}

void CCBReader::fail(const char* what) {
  // Only the first failure is reported; later ones would merely follow from it and show a
  // misleading position.
  if (m_bFailed) return;
  m_bFailed = true;
  ccSayOnceOfSource(m_sFileName, ccFormat("CCBReader: %s: %s at byte %zu; the scene file is not loaded",
                                          shownFileName().c_str(), what, m_nCurrentByte));
}

std::string CCBReader::shownFileName() const { return m_sFileName.empty() ? "the data given" : ccQuoted(m_sFileName); }

bool CCBReader::readBit() {
  if (m_bFailed) return false;
  if (m_nCurrentByte >= m_nSize) {
    fail("the data ends inside a record");
    return false;
  }
  // Bits are taken from the lowest to the highest: the byte 0x06 yields 0, 1, 1 and then five
  // zeros.
  const bool bit = (m_pBytes[m_nCurrentByte] >> m_nCurrentBit & 1) != 0;
  if (++m_nCurrentBit >= 8) {
    m_nCurrentBit = 0;
    ++m_nCurrentByte;
  }
  return bit;
}

// Decodes a number of variable length: n zero bits, a one, then n more bits, highest first. Byte
// 0x14 gives the bits 0, 0, 1, 0, 1, so n is 2 and value is 4 + 1 = 5. Unsigned that means 4,
// signed it means 2.
int CCBReader::readInt(bool isSigned) {
  int zeros = 0;
  while (!readBit()) {
    // readBit also returns false after a failure, so without this test the loop would take the end
    // of the data for more zeros.
    if (m_bFailed) return 0;
    // With at most 63 zeros the shift below stays within 64 bits.
    if (++zeros > 63) {
      fail("an integer has more than 63 leading zero bits");
      return 0;
    }
  }
  uint64_t value = uint64_t{1} << zeros;
  for (int bit = zeros - 1; bit >= 0; --bit) {
    if (readBit()) value |= uint64_t{1} << bit;
    if (m_bFailed) return 0;
  }
  // A number fills up its last byte. The byte-wise readers rely on starting at a byte boundary.
  if (m_nCurrentBit != 0) {
    m_nCurrentBit = 0;
    ++m_nCurrentByte;
  }
  int64_t number = 0;
  if (!isSigned) {
    number = static_cast<int64_t>(value - 1);
  } else if (value % 2 == 1) {
    number = static_cast<int64_t>((value - 1) / 2);
  } else {
    number = -static_cast<int64_t>(value / 2);
  }
  // Keeps the low 32 bits; a larger number wraps around instead of failing.
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(number)));
}

unsigned int CCBReader::readCount() {
  const auto count = static_cast<unsigned int>(readInt(false));
  if (m_bFailed) return 0;
  // Each counted item takes at least one byte, so a larger count cannot be true. This bounds the
  // loops of the callers, and a number that came out negative is refused too, being huge as
  // unsigned.
  if (count > bytesLeft()) {
    fail("a count is larger than the data left");
    return 0;
  }
  return count;
}

unsigned char CCBReader::readByte() {
  if (m_bFailed) return 0;
  if (m_nCurrentByte >= m_nSize) {
    fail("the data ends inside a record");
    return 0;
  }
  return m_pBytes[m_nCurrentByte++];
}

bool CCBReader::readBool() { return readByte() != 0; }

// The first byte is a tag: four frequent values need nothing more, and 4 announces a signed
// integer. So 90 takes three bytes, the tag and two for the number, instead of five.
float CCBReader::readFloat() {
  const unsigned char type = readByte();
  switch (type) {
    case 0:
      return 0.0f;
    case 1:
      return 1.0f;
    case 2:
      return -1.0f;
    case 3:
      return 0.5f;
    case 4:
      return static_cast<float>(readInt(true));
    default:
      break;
  }
  // Any other tag is followed by the four bytes of the float, lowest first.
  if (bytesLeft() < 4) {
    fail("the data ends inside a float");
    return 0.0f;
  }
  const unsigned char* bytes = m_pBytes + m_nCurrentByte;
  const uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  m_nCurrentByte += 4;
  float value = 0;
  // Copying the bits avoids a pointer cast, which would break the aliasing rules.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string CCBReader::readUTF8() {
  const unsigned int high = readByte();
  const unsigned int low = readByte();
  if (m_bFailed) return "";
  // The length has its high byte first, unlike the other multi-byte values: 0x01, 0x02 means 258
  // bytes.
  const size_t length = high << 8 | low;
  if (length > bytesLeft()) {
    fail("the data ends inside a string");
    return "";
  }
  const char* start = reinterpret_cast<const char*>(m_pBytes + m_nCurrentByte);
  m_nCurrentByte += length;
  // The text ends at the first zero byte, if there is one, but the cursor has moved past the full
  // length, so the next record is still found.
  return std::string(start, strnlen(start, length));
}

std::string CCBReader::readCachedString() {
  const auto index = static_cast<unsigned int>(readInt(false));
  if (m_bFailed) return "";
  // Compared as unsigned, so an index that came out negative is refused by the same test.
  if (index >= m_stringCache.size()) {
    fail("a string reference is past the string table");
    return "";
  }
  return m_stringCache[index];
}

}  // namespace cocos2d::extension
