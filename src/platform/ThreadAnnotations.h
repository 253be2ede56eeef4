#pragma once

// Lock rules the compiler checks: clang's thread-safety analysis
// (-Wthread-safety) reads these; other compilers ignore them.
//   GUARDED_BY(m)   the member is read and written only with m held
//   REQUIRES(m)     the caller holds m
//   EXCLUDES(m)     the caller does not hold m (the function takes it)
#if defined(__clang__)
#define THREAD_ANNOTATION(x) __attribute__((x))
#else
#define THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(name) THREAD_ANNOTATION(capability(name))
#define SCOPED_CAPABILITY THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(m) THREAD_ANNOTATION(guarded_by(m))
#define PT_GUARDED_BY(m) THREAD_ANNOTATION(pt_guarded_by(m))
#define REQUIRES(...) THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define ASSERT_CAPABILITY(m) THREAD_ANNOTATION(assert_capability(m))
