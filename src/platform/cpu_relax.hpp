#pragma once

namespace loctaly::platform {

/// Tells the processor that the thread is spinning on a value another thread will change, so that
/// it spends less power and leaves more of the core to a sibling hyperthread. Does nothing on
/// processors without such a hint.
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
  asm volatile("yield");  // NOLINT(hicpp-no-assembler)
#endif
}

}  // namespace loctaly::platform
