#pragma once

#include <QObject>

namespace kelvaro {

// Asks for the whole interface to be rebuilt and the start-up sequence to run again (after an
// import, a reset, a retry). Any layer may ask; the application does it on the next pass of the
// event loop, so the caller's own widget is never deleted under its feet.
void requestReload();

// The channel between requestReload() and the application.
class ReloadRequests : public QObject {
    Q_OBJECT
public:
    static ReloadRequests& instance();

signals:
    void requested();

private:
    ReloadRequests() = default;
};

} // namespace kelvaro
