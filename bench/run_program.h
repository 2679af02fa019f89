#pragma once
// A program run straight from the benchmark, with no shell between: a shell's own start-up
// would be timed as part of the program's.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct ProgramEnd {
  int spawnError = 0;  // errno of a start or wait that failed; then status means nothing
  int status = 0;      // as waitpid gives it
};

// Runs program with args and waits for it to end; its standard output goes to /dev/null when
// quiet.
inline ProgramEnd RunProgram(const std::string& program, const std::vector<std::string>& args,
                             bool quiet) {
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  ProgramEnd end;
  end.spawnError = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (end.spawnError != 0) return end;
  while (waitpid(child, &end.status, 0) < 0)
    if (errno != EINTR) {
      end.spawnError = errno;
      break;
    }
  return end;
}

}  // namespace bench
