#pragma once

#include "httprouter.h"
#include "servicecontext.h"

// The update host, under /update/:
//   GET /update/current_version_<platform>   the version reply (XML); "linux" here
//   GET /update/<package file name>          the package the reply links to
//   GET /update/<package file name>.sig      its detached Ed25519 signature
class UpdateRoutes
{
public:
    explicit UpdateRoutes(ServiceContext &context) : m_context(context) {}
    void install(HttpRouter &router);

private:
    ServiceContext &m_context;
};
