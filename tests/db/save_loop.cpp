// Test helper: opens the database in the given store folder and saves one new row after another,
// printing the number of each row once its save has completed. The crash test kills it.
#include "db/Database.h"
#include "db/DbError.h"
#include "db/LocalDatabase.h"

#include <QCoreApplication>

#include <cstdio>

using namespace kelvaro::db;

namespace {

void saveNext(LocalDatabase& db, int n) {
    Database& conn = db.getDatabase();
    conn.run(QStringLiteral("INSERT INTO customers (id, customer_name, notes) VALUES (?, ?, ?)"),
             {QStringLiteral("n%1").arg(n), QStringLiteral("Customer %1").arg(n),
              QString(n % 7 * 500, QLatin1Char('x'))});
    // Touch older rows too so saves carry updates as well as inserts.
    conn.run(
        QStringLiteral("UPDATE customers SET visit_count = visit_count + 1 WHERE rowid % 5 = ?"),
        {n % 5});
    db.persistDatabase()
        .then(&db,
              [&db, n] {
                  std::printf("%d\n", n);
                  std::fflush(stdout);
                  saveNext(db, n + 1);
              })
        .onFailed(&db, [](const DbError& e) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(e.message()));
            QCoreApplication::exit(2);
        });
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        return 1;
    }
    LocalDatabase db(nullptr, QString::fromLocal8Bit(argv[1]));
    db.initDatabase()
        .then(&db,
              [&db] {
                  const int next = db.getDatabase()
                                       .scalar(QStringLiteral("SELECT count(*) FROM customers"))
                                       .toInt();
                  saveNext(db, next);
              })
        .onFailed(&db, [](const DbError& e) {
            std::fprintf(stderr, "open failed: %s\n", qPrintable(e.message()));
            QCoreApplication::exit(3);
        });
    return app.exec();
}
