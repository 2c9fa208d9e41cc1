#pragma once

// Captures what is written to standard output (the engine log) between
// construction and text(). Writes go to a temporary file, so large outputs
// never block the way a full pipe would.

#include <unistd.h>

#include <cstdio>
#include <string>

class CapturedStdout {
 public:
  CapturedStdout() {
    std::fflush(stdout);
    file_ = std::tmpfile();
    savedFd_ = dup(STDOUT_FILENO);
    if (file_ != nullptr && savedFd_ >= 0) dup2(fileno(file_), STDOUT_FILENO);
  }

  ~CapturedStdout() {
    restore();
    if (file_ != nullptr) std::fclose(file_);
  }

  CapturedStdout(const CapturedStdout&) = delete;
  CapturedStdout& operator=(const CapturedStdout&) = delete;

  // Stops capturing and answers everything written since construction.
  std::string text() {
    restore();
    std::string captured;
    if (file_ == nullptr) return captured;
    std::rewind(file_);
    char chunk[4096];
    size_t read;
    while ((read = std::fread(chunk, 1, sizeof(chunk), file_)) > 0) captured.append(chunk, read);
    return captured;
  }

 private:
  void restore() {
    if (savedFd_ < 0) return;
    std::fflush(stdout);
    dup2(savedFd_, STDOUT_FILENO);
    close(savedFd_);
    savedFd_ = -1;
  }

  std::FILE* file_ = nullptr;
  int savedFd_ = -1;
};
