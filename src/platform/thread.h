// The search thread and the one mutex.
#pragma once
#include <pthread.h>

// Starts a detached thread running fn(arg); false when it cannot be started.
bool startDetachedThread(void* (*fn)(void*), void* arg);

struct Mutex {
  pthread_mutex_t handle = PTHREAD_MUTEX_INITIALIZER;
};
inline void lockMutex(Mutex& m) { pthread_mutex_lock(&m.handle); }
inline void unlockMutex(Mutex& m) { pthread_mutex_unlock(&m.handle); }

// Scoped lock for short critical sections.
struct MutexLock {
  Mutex& m;
  explicit MutexLock(Mutex& mutex) : m(mutex) { lockMutex(m); }
  ~MutexLock() { unlockMutex(m); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;
};
