#pragma once

// The build passes the flags Debian's cpp-httplib was compiled with; the define here keeps
// each file right on its own (the library and its users must agree on TLS support).
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>
