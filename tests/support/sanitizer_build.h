// GRIDSIFTER_TEST_ASAN is defined when the tests are built with AddressSanitizer, which takes over
// some of what the program would meet alone (address-space limits, SIGBUS).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define GRIDSIFTER_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRIDSIFTER_TEST_ASAN 1
#endif
#endif
