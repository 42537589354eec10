#pragma once

#include "components/auth/RequireLocalAuth.h"

namespace kelvaro {

struct Services;

// The first-run setup and login screens the access gate shows. They are screens of src/pages;
// the application hands them to the gate, so dependencies point one way.
auth::RequireLocalAuth::Screens gateScreens(const Services& services);

} // namespace kelvaro
