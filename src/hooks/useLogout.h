#pragma once

namespace kelvaro {
struct Services;
}

namespace kelvaro::hooks {

// Ends the login (the layout's "Sign Out"): signs out of the remote backend, deletes the local
// session row and waits for that, then clears the local auth state. The login ends even when
// the row cannot be deleted (the failure is logged): a person walking away from the counter
// must never stay logged in. Without a database (tests of the frame) nothing is deleted.
void useLogout(const Services& services);

} // namespace kelvaro::hooks
