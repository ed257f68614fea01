#include "platform/thread.h"

bool startDetachedThread(void* (*fn)(void*), void* arg) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // Room for the deep recursion of the search.
  pthread_attr_setstacksize(&attr, 16u << 20);
  pthread_t thread;
  const bool ok = pthread_create(&thread, &attr, fn, arg) == 0;
  pthread_attr_destroy(&attr);
  return ok;
}
