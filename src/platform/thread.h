// Threads, the mutex and the parked worker thread that runs one job at a time.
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

// A thread kept between jobs: it runs each job handed to it, then waits parked for the next,
// so that what it keeps per thread lives on from one job to the next.
struct Worker {
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
  void* (*job)(void*) = nullptr;
  void* arg = nullptr;
  bool started = false;  // the thread exists
  bool pending = false;  // a job waits to be taken
  bool running = false;  // the thread runs a job
};
// Starts the worker's thread if it has none yet; false when it cannot be started.
bool startWorker(Worker& w);
// Hands fn(arg) to the worker (starting it first if needed) once its last job is done;
// false when the thread cannot be started.
bool runOnWorker(Worker& w, void* (*fn)(void*), void* arg);
// Returns once the worker has no job pending or running.
void waitForWorker(Worker& w);
