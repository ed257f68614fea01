/*
 * Runs jobs one at a time on a detached thread that lives on between them. runOnWorker stores a
 * job and sets pending; workerMain turns that into running and clears it when the job returns.
 * Both flags change only under the worker's lock, and one condition variable announces changes in
 * both directions.
 */
#include "platform/thread.h"

namespace {

// Room for the deep recursion of the search.
constexpr size_t SEARCH_STACK_BYTES = 16u << 20;

void* workerMain(void* arg) {
  Worker& w = *static_cast<Worker*>(arg);
  pthread_mutex_lock(&w.lock);
  for (;;) {
    while (!w.pending) pthread_cond_wait(&w.changed, &w.lock);
    // Both flags change before the lock is dropped, so a waiter never finds the worker idle with a
    // job just taken.
    w.pending = false;
    w.running = true;
    void* (*const job)(void*) = w.job;
    void* const jobArg = w.arg;
    pthread_mutex_unlock(&w.lock);
    // Run without the lock, so that other threads can take it and wait on the condition meanwhile.
    job(jobArg);
    pthread_mutex_lock(&w.lock);
    w.running = false;
    pthread_cond_broadcast(&w.changed);
  }
  return nullptr;
}

}  // namespace

bool startDetachedThread(void* (*fn)(void*), void* arg) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, SEARCH_STACK_BYTES);
  pthread_t thread;
  const bool ok = pthread_create(&thread, &attr, fn, arg) == 0;
  pthread_attr_destroy(&attr);
  return ok;
}

bool startWorker(Worker& w) {
  pthread_mutex_lock(&w.lock);
  // Tested and set under the lock, so two callers at once cannot start two threads.
  if (!w.started) w.started = startDetachedThread(workerMain, &w);
  const bool started = w.started;
  pthread_mutex_unlock(&w.lock);
  return started;
}

bool runOnWorker(Worker& w, void* (*fn)(void*), void* arg) {
  if (!startWorker(w)) return false;
  pthread_mutex_lock(&w.lock);
  while (w.pending || w.running) pthread_cond_wait(&w.changed, &w.lock);
  w.job = fn;
  w.arg = arg;
  w.pending = true;
  // Callers waiting for an idle worker share this condition, so a single signal could wake one of
  // them instead of the worker.
  pthread_cond_broadcast(&w.changed);
  pthread_mutex_unlock(&w.lock);
  return true;
}

void waitForWorker(Worker& w) {
  pthread_mutex_lock(&w.lock);
  while (w.pending || w.running) pthread_cond_wait(&w.changed, &w.lock);
  pthread_mutex_unlock(&w.lock);
}
