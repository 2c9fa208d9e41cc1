#include "cocos2dx/files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

void logFailure(const std::string& path, const char* kind, int error) {
  ccSayOnceOfFile(
      path, ccFormat("cannot write %s%s%s: %s", kind, *kind ? " " : "", ccQuoted(path).c_str(), std::strerror(error)));
}

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// The file a chain of symbolic links at path ends in (it may not exist yet);
// empty with errno set when the chain loops or cannot be read.
std::string followLinks(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string target(static_cast<size_t>(status.st_size > 0 ? status.st_size : 4096) + 1, '\0');
    ssize_t length = ::readlink(path.c_str(), &target[0], target.size());
    if (length < 0) return std::string();
    if (static_cast<size_t>(length) >= target.size()) {
      errno = ENAMETOOLONG;
      return std::string();
    }
    target.resize(static_cast<size_t>(length));
    path = (target.empty() || target[0] == '/') ? target : folderOf(path) + "/" + target;
  }
  errno = ELOOP;
  return std::string();
}

}  // namespace

bool ccWriteFileAtomically(const std::string& requested, const void* data, size_t size, const char* kind) {
  if (kind == nullptr) kind = "";
  // A link is written through to its target, so the link stays a link.
  const std::string target = followLinks(requested);
  if (target.empty()) {
    logFailure(requested, kind, errno);
    return false;
  }
  const std::string& path = target;
  // Only a regular file is replaced: renaming over a device, a pipe or a
  // folder would swap it for a plain file.
  struct stat existing;
  bool keepMode = false;
  if (::stat(path.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) {
      ccSayOnceOfFile(requested, ccFormat("cannot write %s%s%s: not a regular file", kind, *kind ? " " : "",
                                          ccQuoted(requested).c_str()));
      return false;
    }
    keepMode = true;
  }
  // open() with O_EXCL rather than mkstemp(): the file gets the process's usual
  // permissions, and concurrent writers never share a temporary file.
  static std::atomic<unsigned> serial{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    logFailure(requested, kind, errno);
    return false;
  }
  // The replaced file keeps its permissions (a read-only store stays read-only).
  bool ok = (!keepMode || ::fchmod(fd, existing.st_mode & 07777) == 0) &&
            writeAll(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
  int savedErrno = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    savedErrno = errno;
    ok = false;
  }
  if (!ok) {
    logFailure(requested, kind, savedErrno);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename is durable only once the folder's entry is on disk.
  const std::string folder = folderOf(path);
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace cocos2d
