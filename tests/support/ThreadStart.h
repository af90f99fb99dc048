// What a test's own pthread_create (one that refuses or holds a thread's
// start) hands a thread it lets start to: under AddressSanitizer the
// sanitizer's own pthread_create, which must know every thread; elsewhere
// the C library's.
#pragma once
#include <dlfcn.h>
#include <pthread.h>

extern "C" int __interceptor_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
    __attribute__((weak));
extern "C" int ___interceptor_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
    __attribute__((weak));

namespace threadstart {

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

inline Create next() {
    static const Create create = __interceptor_pthread_create    ? __interceptor_pthread_create
                                 : ___interceptor_pthread_create ? ___interceptor_pthread_create
                                                                 : reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    return create;
}

}  // namespace threadstart
