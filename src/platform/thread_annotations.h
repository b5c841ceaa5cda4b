/*
 * Wraps clang's thread safety attributes in macros, so that a declaration can state its locking
 * rules and still compile elsewhere.
 */
#pragma once

// What a lock guards and what a function expects, checked by clang's -Wthread-safety.

#if defined(__clang__)
#define JXHIST_THREAD_ANNOTATION(x) __attribute__((x))
#else
// Other compilers see nothing, so a build with them checks no locking.
#define JXHIST_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) JXHIST_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY JXHIST_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) JXHIST_THREAD_ANNOTATION(guarded_by(x))
// REQUIRES asks that the caller hold the lock, EXCLUDES that it not hold it.
#define REQUIRES(...) JXHIST_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) JXHIST_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) JXHIST_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) JXHIST_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define RETURN_CAPABILITY(x) JXHIST_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS JXHIST_THREAD_ANNOTATION(no_thread_safety_analysis)
