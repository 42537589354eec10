#pragma once

namespace kelvaro {
struct Services;
}

namespace kelvaro::hooks {

// Ends the local login: deletes the session row and clears the local auth state. The login
// ends even when the row cannot be deleted (the failure is logged): a person walking away
// from the counter must never stay logged in.
void useLogout(const Services& services);

} // namespace kelvaro::hooks
