#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varnowe::floors {

// One line of the floor table: folders (relative to the tree's root) that form
// one unit on a floor. A file may include its own unit and any unit on a lower
// floor; units that share a floor are siblings and never include each other.
// A folder written "extensions/*" makes each of its subfolders a unit.
struct Unit {
  int floor = 0;
  std::vector<std::string> folders;
  int line = 0;
};

struct Table {
  std::vector<Unit> units;
  std::vector<std::string> errors;
};

// Lines "<floor> <folder> [<folder>...]"; '#' starts a comment.
Table readTable(const std::filesystem::path& file);

struct Finding {
  std::string file;  // relative to the root
  int line = 0;
  std::string message;
};

// Reads every source file under the top folders the table names and reports
// each include that climbs a floor or crosses to a sibling, and each source
// file that no unit holds.
std::vector<Finding> checkTree(const std::filesystem::path& root, const Table& table);

}  // namespace varnowe::floors
