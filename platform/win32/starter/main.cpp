// The starter of a program (`vls`, `vlslaunch`): holds the close signals from
// its first instruction, then runs the program's own code `<name>.bin`
// beside it in the same process.
//
// The programs link the window, sound and video libraries; loading them takes
// the dynamic loader a few hundred milliseconds on a busy machine, and until
// the program's own code runs a close signal would end the process by its
// default action. This starter is linked statically, so no loader runs before
// it: its entry point blocks SIGINT, SIGTERM and SIGHUP before anything else,
// and the program inherits the blocked mask (and any signal held by it) across
// the exec. The program installs its handlers first thing and unblocks them;
// a held signal then arrives as a close request. Dispositions are left as the
// parent set them, so the program still sees which ones were ignored.
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <unistd.h>

extern "C" {
// The mask of the first instruction; one 64-bit word, as the kernel takes it.
extern const unsigned long vlsHeldSignals;
const unsigned long vlsHeldSignals = (1ul << (SIGHUP - 1)) | (1ul << (SIGINT - 1)) | (1ul << (SIGTERM - 1));
}

#if defined(__x86_64__)
// The program's entry point (see the link options): one system call before
// the C run-time's own start, so nothing runs with the signals open.
asm(R"(
    .text
    .globl vls_first_instruction
    .type vls_first_instruction, @function
vls_first_instruction:
    mov $14, %eax
    xor %edi, %edi
    lea vlsHeldSignals(%rip), %rsi
    xor %edx, %edx
    mov $8, %r10d
    syscall
    xor %edx, %edx
    jmp _start
    .size vls_first_instruction, .-vls_first_instruction
)");
#endif

namespace {

constexpr const char* kProgramName = VLS_STARTED_PROGRAM;

// The program beside this starter: /proc names this program's own file even
// when it was started through a link or by a bare name from PATH.
bool ProgramPath(const char* argv0, char* path, size_t size)
{
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) {
        if (!argv0 || !std::strchr(argv0, '/'))
            return false;
        length = static_cast<ssize_t>(std::strlen(argv0));
        if (static_cast<size_t>(length) >= sizeof(self))
            return false;
        std::memcpy(self, argv0, static_cast<size_t>(length));
    }
    self[length] = 0;
    *std::strrchr(self, '/') = 0;
    return std::snprintf(path, size, "%s/%s", self, kProgramName) < static_cast<int>(size);
}

} // namespace

int main(int, char** argv)
{
#if !defined(__x86_64__)
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGHUP);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigprocmask(SIG_BLOCK, &held, nullptr);
#endif
    char program[PATH_MAX];
    if (ProgramPath(argv[0], program, sizeof(program)))
        execv(program, argv);
    else
        execvp(kProgramName, argv);
    const char* const slash = argv[0] ? std::strrchr(argv[0], '/') : nullptr;
    const char* const self = slash ? slash + 1 : argv[0] ? argv[0] : "";
    std::fprintf(stderr, "%s: cannot start the program %s: %s\n", self, kProgramName, std::strerror(errno));
    return 127;
}
