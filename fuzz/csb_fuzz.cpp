// The binary editor-file loader over outside bytes, walking every node of a file it accepts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "extensions/editor_files/CsbDocument.h"

using namespace cocostudio;

// Walks the accepted tree with its own stack instead of recursion, so deep nesting costs heap and
// not call stack; children are pushed in order, so the last one is visited first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CsbDocument document;
  if (!document.load(data, size)) return 0;
  uint64_t total = 0;
  std::vector<const CsbNode*> pending{document.getRoot()};
  while (!pending.empty()) {
    const CsbNode* node = pending.back();
    pending.pop_back();
    total += static_cast<uint64_t>(node->getType(document)) + std::strlen(node->getName(document)) +
             std::strlen(node->getValue(document));
    total += static_cast<uint64_t>(csbTextToInt(node->getValue(document)));
    for (int i = 0; i < node->getChildCount(); ++i) pending.push_back(node->getChild(document, i));
  }
  // The result depends on total, so the reads that feed it cannot be dropped as unused.
  return total == 1 ? 1 : 0;
}
