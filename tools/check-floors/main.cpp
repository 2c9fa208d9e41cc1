// Fails when an include climbs a floor of the floor table.
//   check-floors ROOT [TABLE]   (TABLE defaults to ROOT/floors.txt)
#include <cstdio>

#include "tools/check-floors/FloorCheck.h"

// Reads the floor table first and then checks the tree against it, writing what is wrong to
// stderr. The exit status tells the caller which step stopped: 2 for bad arguments or a bad table,
// 1 for findings in the tree, 0 when there are none.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: check-floors ROOT [TABLE]\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const std::filesystem::path tablePath = argc == 3 ? std::filesystem::path(argv[2]) : root / "floors.txt";
  const varnowe::floors::Table table = varnowe::floors::readTable(tablePath);
  for (const std::string& error : table.errors) std::fprintf(stderr, "%s: %s\n", tablePath.c_str(), error.c_str());
  // All table errors are printed before this stops, and no tree is judged by a faulty table.
  if (!table.errors.empty()) return 2;

  const auto findings = varnowe::floors::checkTree(root, table);
  for (const auto& f : findings) std::fprintf(stderr, "%s:%d: %s\n", f.file.c_str(), f.line, f.message.c_str());
  if (!findings.empty()) {
    std::fprintf(stderr, "%zu include(s) against the floors of %s\n", findings.size(), tablePath.c_str());
    return 1;
  }
  std::printf("every include keeps to the floors of %s\n", tablePath.c_str());
  return 0;
}
