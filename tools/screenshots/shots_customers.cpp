// The customers screen over a small register of believable customers.
#include "Shots.h"

#include "db/LocalDatabase.h"
#include "db/repositories/CustomerRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "pages/customers/CustomerFormModal.h"
#include "pages/customers/CustomersPage.h"

#include <QLineEdit>

namespace kelvaro::shots {

namespace {

// A small register of believable customers, and the cache the screen reads it through.
Services shopServices(ShotContext& c) {
    // Rows go through the repository rather than raw SQL, into the same database the page is given
    // below.
    CustomerRepository customers(c.database());
    // Eighteen name and phone pairs; Mariem Haddad has an empty phone, which reaches the row as an
    // empty string.
    const QList<std::pair<const char*, const char*>> people = {
        {"Amira Ben Salah", "+216 20 111 222"},
        {"Karim Trabelsi", "+216 55 333 444"},
        {"Salma Gharbi", "+216 98 765 432"},
        {"Youssef Jebali", "+216 22 456 789"},
        {"Mariem Haddad", ""},
        {"Hedi Mansour", "+216 29 010 203"},
        {"Claire Dubois", "+33 6 12 34 56 78"},
        {"Omar Chaabane", "+216 50 600 700"},
        {"Ines Ben Ali", "+216 97 112 113"},
        {"Nour Trabelsi", "+216 24 808 909"},
        {"Sofia Martin", "+216 93 300 400"},
        {"Marc Haddad", "+216 21 222 333"},
        {"Amine Gharbi", "+216 26 777 888"},
        {"Walid Jaziri", "+216 58 147 258"},
        {"Rania Ayari", "+216 92 369 147"},
        {"Sami Bouazizi", "+216 23 951 753"},
        {"Leila Mejri", "+216 99 852 456"},
        {"Tarek Slimani", "+216 54 159 357"},
    };
    int i = 0;
    for (const auto& [name, phone] : people) {
        CreateCustomerData data;
        data.customer_name = QString::fromUtf8(name);
        data.mobile_no = QString::fromUtf8(phone);
        if (i++ % 3 == 0) {
            data.email_id = data.customer_name.section(QLatin1Char(' '), 0, 0).toLower() +
                            QStringLiteral("@mail.tn");
        }
        (void)customers.create(data); // in memory at once; the save runs on its own
    }
    Services services;
    services.database = &c.database();
    // The cache is parented to the shot window, so it goes when the window does.
    services.queryCache = new hooks::QueryCache(nullptr, {}, &c.window);
    return services;
}

// The list shot builds the page without a parent.
const Registration list{"customers-list", [](ShotContext& c) -> QWidget* {
                            return new pages::CustomersPage(shopServices(c));
                        }};

const Registration create{"customers-new", [](ShotContext& c) -> QWidget* {
                              // Unlike the list shot, this page is parented to the shot window.
                              auto* page = new pages::CustomersPage(shopServices(c), &c.window);
                              // The modal is opened for a new customer first, and its name field
                              // is filled afterwards; this expects a QLineEdit named
                              // customerNameField inside the modal.
                              page->formModal()->openForCreate();
                              page->formModal()
                                  ->findChild<QLineEdit*>(QStringLiteral("customerNameField"))
                                  ->setText(QStringLiteral("Salma Gharbi"));
                              return page;
                          }};

} // namespace

} // namespace kelvaro::shots
