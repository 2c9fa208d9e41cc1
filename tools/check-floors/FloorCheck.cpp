/*
 * Checks that source files include only downwards through a table of numbered floors, or within
 * their own unit. readTable turns the table's text into units and gathers errors for the lines it
 * can't use; checkTree then places the units' folders, walks the source files under them and
 * compares the floors at both ends of each include it can resolve to a file under the root. Paths
 * are compared as text relative to the root, with '/' between folders, so they have to be
 * normalised before a unit is looked up.
 */
#include "tools/check-floors/FloorCheck.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace varnowe::floors {

namespace fs = std::filesystem;

namespace {

// Compared exactly, case included. Only files with these extensions are scanned, but an include
// may resolve to a file with another one.
const std::set<std::string> kSourceExtensions = {".h", ".hpp", ".c", ".cc", ".cpp", ".inl"};

// A unit after "folder/*" expansion: one folder list, one floor.
struct Placed {
  int floor;
  int unit;  // index of the unit, so that folders of one line stay together
  std::string folder;
  std::string name;  // for messages: the folders of the line
};

std::string joined(const std::vector<std::string>& folders) {
  std::string out;
  for (const std::string& f : folders) out += (out.empty() ? "" : " ") + f;
  return out;
}

std::vector<Placed> place(const fs::path& root, const Table& table) {
  // A folder a line names itself stands on that line, not among a "folder/*" expansion.
  std::set<std::string> named;
  for (const Unit& unit : table.units)
    for (const std::string& folder : unit.folders)
      if (folder.size() <= 2 || folder.compare(folder.size() - 2, 2, "/*") != 0) named.insert(folder);
  std::vector<Placed> placed;
  int next = 0;
  for (const Unit& unit : table.units) {
    const int shared = next++;
    for (const std::string& folder : unit.folders) {
      if (folder.size() > 2 && folder.compare(folder.size() - 2, 2, "/*") == 0) {
        const std::string parent = folder.substr(0, folder.size() - 2);
        std::error_code ec;
        std::vector<std::string> children;
        // With the error code, a parent folder that can't be opened gives no children instead of
        // an exception.
        for (const fs::directory_entry& child : fs::directory_iterator(root / parent, ec)) {
          const std::string name = parent + "/" + child.path().filename().string();
          if (child.is_directory() && named.count(name) == 0) children.push_back(name);
        }
        // Directory order is unspecified; sorting keeps the unit numbers the same from run to run.
        std::sort(children.begin(), children.end());
        for (const std::string& child : children) placed.push_back({unit.floor, next++, child, child});
      } else {
        placed.push_back({unit.floor, shared, folder, joined(unit.folders)});
      }
    }
  }
  return placed;
}

// The deepest placed folder holding the file, or null.
const Placed* unitOf(const std::vector<Placed>& placed, const std::string& file) {
  const Placed* best = nullptr;
  for (const Placed& p : placed) {
    // The '/' after the folder's name matters: without it lib/mid would also hold lib/mid2/Mid2.h.
    const bool inside = file.size() > p.folder.size() && file.compare(0, p.folder.size(), p.folder) == 0 &&
                        file[p.folder.size()] == '/';
    if (inside && (best == nullptr || p.folder.size() > best->folder.size())) best = &p;
  }
  return best;
}

// The name of an include line, with its opening quote or bracket; false for
// any other line.
bool includeOf(const std::string& line, char* opening, std::string* name) {
  // Blanks may stand before and after the '#', as in "  #  include <a.h>". A line that starts with
  // "//" fails here, its first character not being '#'.
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return false;
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return false;
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) return false;
  const char closing = line[at] == '"' ? '"' : '>';
  const std::size_t end = line.find(closing, at + 1);
  if (end == std::string::npos) return false;
  *opening = line[at];
  *name = line.substr(at + 1, end - at - 1);
  return true;
}

// Works on the text of the paths alone, without following links. An include of "../mid2/Mid2.h"
// from lib/low comes out as "lib/mid2/Mid2.h", which unitOf can match.
std::string pathUnder(const fs::path& root, const fs::path& file) {
  return file.lexically_normal().lexically_relative(root.lexically_normal()).generic_string();
}

}  // namespace

// A bad line adds an error and is skipped, while the good lines still become units, so a caller
// has to look at errors before relying on the table.
Table readTable(const fs::path& file) {
  Table table;
  std::ifstream in(file);
  if (!in) {
    table.errors.push_back("cannot read the floor table " + file.string());
    return table;
  }
  std::string text;
  int lineNumber = 0;
  while (std::getline(in, text)) {
    ++lineNumber;
    const std::size_t hash = text.find('#');
    if (hash != std::string::npos) text.erase(hash);
    std::istringstream words(text);
    std::string floorWord;
    if (!(words >> floorWord)) continue;
    Unit unit;
    unit.line = lineNumber;
    try {
      std::size_t used = 0;
      unit.floor = std::stoi(floorWord, &used);
      // stoi stops at the first character that isn't part of the number: "3x" gives 3 with one
      // character used. The throw sends such a word to the same error as one with no number at
      // all.
      if (used != floorWord.size()) throw std::invalid_argument(floorWord);
    } catch (const std::exception&) {
      table.errors.push_back("line " + std::to_string(lineNumber) + ": \"" + floorWord + "\" is not a floor number");
      continue;
    }
    // Slashes at the end are dropped because unitOf expects the '/' right after the folder's name;
    // "lib/low/" would hold no file.
    for (std::string folder; words >> folder;) {
      while (!folder.empty() && folder.back() == '/') folder.pop_back();
      unit.folders.push_back(folder);
    }
    if (unit.folders.empty()) {
      table.errors.push_back("line " + std::to_string(lineNumber) + ": a floor with no folder");
      continue;
    }
    table.units.push_back(unit);
  }
  return table;
}

std::vector<Finding> checkTree(const fs::path& root, const Table& table) {
  std::vector<Finding> findings;
  const std::vector<Placed> placed = place(root, table);

  std::set<std::string> tops;
  // The first part of each folder's path, once each: lib/low and lib/mid both give "lib". The walk
  // covers these whole top folders, which is how a file in a folder the table leaves out, such as
  // lib/stray, is noticed.
  for (const Placed& p : placed) tops.insert(p.folder.substr(0, p.folder.find('/')));

  std::vector<std::string> files;
  for (const std::string& top : tops) {
    std::error_code ec;
    if (!fs::is_directory(root / top, ec)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / top, ec)) {
      if (entry.is_regular_file() && kSourceExtensions.count(entry.path().extension().string()) != 0) {
        files.push_back(pathUnder(root, entry.path()));
      }
    }
  }
  // Findings come out in file order, then line order, whatever order the walk took.
  std::sort(files.begin(), files.end());

  for (const std::string& file : files) {
    const Placed* from = unitOf(placed, file);
    if (from == nullptr) {
      findings.push_back({file, 0, "no floor holds this file: give its folder a line in the floor table"});
      continue;
    }
    std::ifstream in(root / file);
    std::string text;
    int lineNumber = 0;
    while (std::getline(in, text)) {
      ++lineNumber;
      char opening = 0;
      std::string name;
      if (!includeOf(text, &opening, &name)) continue;
      // Quoted names are looked up beside the file first, then from the root;
      // names found in neither are outside headers.
      fs::path target;
      std::error_code ec;
      // A name in angle brackets skips this lookup and is tried from the root only.
      if (opening == '"' && fs::is_regular_file(root / fs::path(file).parent_path() / name, ec)) {
        target = root / fs::path(file).parent_path() / name;
      } else if (fs::is_regular_file(root / name, ec)) {
        target = root / name;
      } else {
        continue;
      }
      const std::string targetFile = pathUnder(root, target);
      const Placed* to = unitOf(placed, targetFile);
      // Folders of one line may include each other freely, and a target that no unit holds has no
      // floor to compare.
      if (to == nullptr || to->unit == from->unit) continue;
      // Smaller numbers are lower floors. From floor 0 to floor 2 is a climb, 2 to 2 in another
      // unit is a sibling, and 2 to 1 gives no finding.
      if (to->floor > from->floor) {
        findings.push_back({file, lineNumber,
                            "includes " + targetFile + ", which climbs from floor " + std::to_string(from->floor) +
                                " (" + from->name + ") to floor " + std::to_string(to->floor) + " (" + to->name + ")"});
      } else if (to->floor == from->floor) {
        findings.push_back({file, lineNumber,
                            "includes " + targetFile + " of a sibling on floor " + std::to_string(to->floor) + " (" +
                                to->name + "): siblings never include each other"});
      }
    }
  }
  return findings;
}

}  // namespace varnowe::floors
