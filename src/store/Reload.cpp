/*
 * Routes requestReload() through the one ReloadRequests instance, whose requested signal the
 * application listens to.
 */
#include "store/Reload.h"

namespace kelvaro {

ReloadRequests& ReloadRequests::instance() {
    static ReloadRequests requests;
    return requests;
}

void requestReload() {
    emit ReloadRequests::instance().requested();
}

} // namespace kelvaro
