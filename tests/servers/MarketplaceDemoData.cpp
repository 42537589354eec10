// Demo content of the marketplace test server: enough for a person to sign in and try every
// marketplace screen (search, vendor pages, orders, messages, referrals, wallet, listings).
#include "MarketplaceTestServer.h"

#include <QDateTime>

#include <cmath>

namespace kelvaro::test {

namespace {

// Builds an ISO timestamp with milliseconds for the given number of days before now in UTC, at the
// given hour and minute with zero seconds. A negative daysAgo gives a future date, as the reward
// deadline does with -21. Because the base is the current time, seeded dates move with each run
// while their order stays fixed.
QString stamp(int daysAgo, int hour = 10, int minute = 15) {
    QDateTime t = QDateTime::currentDateTimeUtc().addDays(-daysAgo);
    t.setTime(QTime(hour, minute));
    return t.toString(Qt::ISODateWithMs);
}

// Lowercases the text, decomposes it with NFD and drops the combining marks, so accented letters
// fall back to their ASCII base. ASCII letters and digits are kept, each run of anything else
// becomes one dash, and trailing dashes are removed. "Pièces Écran" becomes "pieces-ecran": è and
// é split into a base letter plus an accent, the accents are dropped and the space becomes a dash.
// A non-ASCII letter with no ASCII base turns into a dash, and a leading dash is kept.
QString slugify(const QString& text) {
    QString out;
    for (const QChar c : text.toLower().normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing) {
            continue;
        }
        if (c.isLetterOrNumber() && c.unicode() < 128) {
            out += c;
        } else if (!out.endsWith(QLatin1Char('-'))) {
            out += QLatin1Char('-');
        }
    }
    while (out.endsWith(QLatin1Char('-'))) {
        out.chop(1);
    }
    return out;
}

// One row per device. The screen price is the base from which every part and offer price of that
// device is derived.
struct DeviceSeed {
    const char* brand;
    const char* name;
    const char* model;
    const char* type;
    double screenPrice; // base price of an OEM screen, TND
};

} // namespace

// Order matters throughout: offers pick vendors by index 0 to 3, and orders pick offers by their
// position in m_offers, so vendors, brands, devices, parts and offers must be appended in exactly
// this sequence. The shop's vendor record is appended fifth, after the four seeded vendors, and
// m_vendors.last() relies on that further down. The two helper seeders run last because they index
// into everything seeded here.
void MarketplaceTestServer::seedDemoData() {
    // The demo account doubles as the shop: its user id becomes the buyer of the seeded orders and
    // one side of every conversation.
    const QJsonObject shop =
        addUser(demoEmail(), demoPassword(), QStringLiteral("Sami"), QStringLiteral("Ben Salah"));
    // Two more accounts are created, one passed the status SUSPENDED along with a timestamp and
    // one passed PENDING, so screens can be tried with accounts that are not in the default state.
    addUser(QStringLiteral("suspendu@kelvaro.test"), demoPassword(), QStringLiteral("Karim"),
            QStringLiteral("Trabelsi"), QStringLiteral("SUSPENDED"),
            QStringLiteral("2025-03-12T09:30:00.000Z"));
    addUser(QStringLiteral("attente@kelvaro.test"), demoPassword(), QStringLiteral("Leila"),
            QStringLiteral("Gharbi"), QStringLiteral("PENDING"));

    // Per-vendor row; its strings are UTF-8 and are converted with fromUtf8 where used.
    struct VendorSeed {
        const char* company;
        const char* city;
        double rating;
        const char* phone;
        const char* first;
        const char* last;
        const char* description;
    };
    const VendorSeed vendorSeeds[] = {
        {"TechParts Tunis", "Tunis", 4.7, "+216 71 456 210", "Mehdi", "Jaziri",
         "Grossiste en pièces détachées pour smartphones depuis 2012. Livraison en 24 h sur le "
         "Grand Tunis."},
        {"Sfax Mobile Pièces", "Sfax", 4.3, "+216 74 298 115", "Amira", "Kallel",
         "Écrans, batteries et connecteurs testés un par un avant expédition."},
        {"Sousse Repair Supply", "Sousse", 4.5, "+216 73 225 640", "Youssef", "Mansour",
         "Fournisseur de pièces Premium et OEM pour ateliers de réparation."},
        {"Nabeul GSM Center", "Nabeul", 3.9, "+216 72 281 902", "Hela", "Ayari",
         "Pièces économiques pour les réparations courantes."},
    };
    // Each seeded vendor gets an owner account whose email is built from the company slug, and the
    // record reuses that account's id and email. totalSales is 120 plus forty times the rating,
    // truncated, so a rating of 4.5 gives 120 + 180 = 300. Every seeded vendor carries the same
    // two reviews, rated 5 and 4 and dated 12 and 30 days back.
    for (const VendorSeed& s : vendorSeeds) {
        const QJsonObject owner =
            addUser(QString(slugify(QString::fromUtf8(s.company)) +
                            QStringLiteral("@vendors.kelvaro.test")),
                    demoPassword(), QString::fromUtf8(s.first), QString::fromUtf8(s.last));
        const QString company = QString::fromUtf8(s.company);
        // The logo starts empty; seedMarketplaceScreens later fills it for the first two vendors.
        m_vendors.append(QJsonObject{
            {QStringLiteral("id"), nextId(QStringLiteral("ven"))},
            {QStringLiteral("userId"), owner.value(QStringLiteral("id"))},
            {QStringLiteral("companyName"), company},
            {QStringLiteral("slug"), slugify(company)},
            {QStringLiteral("logo"), QString()},
            {QStringLiteral("rating"), s.rating},
            {QStringLiteral("city"), QString::fromUtf8(s.city)},
            {QStringLiteral("country"), QStringLiteral("Tunisie")},
            {QStringLiteral("phone"), QString::fromUtf8(s.phone)},
            {QStringLiteral("email"), owner.value(QStringLiteral("email"))},
            {QStringLiteral("description"), QString::fromUtf8(s.description)},
            {QStringLiteral("totalSales"), 120 + int(s.rating * 40)},
            {QStringLiteral("reviews"),
             QJsonArray{
                 QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("rev"))},
                             {QStringLiteral("rating"), 5},
                             {QStringLiteral("comment"),
                              QStringLiteral("Pièces conformes, livraison rapide.")},
                             {QStringLiteral("user"),
                              QJsonObject{{QStringLiteral("firstName"), QStringLiteral("Nizar")},
                                          {QStringLiteral("lastName"), QStringLiteral("Hamdi")}}},
                             {QStringLiteral("createdAt"), stamp(12)}},
                 QJsonObject{
                     {QStringLiteral("id"), nextId(QStringLiteral("rev"))},
                     {QStringLiteral("rating"), 4},
                     {QStringLiteral("comment"), QStringLiteral("Bon rapport qualité-prix.")},
                     {QStringLiteral("user"),
                      QJsonObject{{QStringLiteral("firstName"), QStringLiteral("Rania")},
                                  {QStringLiteral("lastName"), QStringLiteral("Chebbi")}}},
                     {QStringLiteral("createdAt"), stamp(30)}}}}});
    }
    // The shop also sells a few parts of its own.
    m_vendors.append(
        QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("ven"))},
                    {QStringLiteral("userId"), shop.value(QStringLiteral("id"))},
                    {QStringLiteral("companyName"), QStringLiteral("Atelier Ben Salah")},
                    {QStringLiteral("slug"), QStringLiteral("atelier-ben-salah")},
                    {QStringLiteral("logo"), QString()},
                    {QStringLiteral("rating"), 4.8},
                    {QStringLiteral("city"), QStringLiteral("Ariana")},
                    {QStringLiteral("country"), QStringLiteral("Tunisie")},
                    {QStringLiteral("phone"), QStringLiteral("+216 20 123 456")},
                    {QStringLiteral("email"), demoEmail()},
                    {QStringLiteral("description"),
                     QStringLiteral("Réparation et revente de pièces d'occasion testées.")},
                    {QStringLiteral("whatsappNumber"), QStringLiteral("+216 20 123 456")},
                    {QStringLiteral("address"), QStringLiteral("12 rue de Marseille, Ariana")},
                    {QStringLiteral("totalSales"), 37},
                    {QStringLiteral("reviews"), QJsonArray{}}});

    // Brands get ids in this order. The brand field of each device row must match one of these
    // names exactly, or that device's brandId stays empty.
    for (const char* name : {"Apple", "Samsung", "Xiaomi", "Huawei", "Oppo"}) {
        const QString n = QString::fromUtf8(name);
        m_brands.append(QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("brd"))},
                                    {QStringLiteral("slug"), slugify(n)},
                                    {QStringLiteral("name"), n},
                                    {QStringLiteral("logo"), QString()}});
    }
    // Eleven devices, each producing five parts, so after the loop m_parts holds 55 entries in
    // device-then-category order.
    const DeviceSeed deviceSeeds[] = {
        {"Apple", "iPhone 13", "A2633", "Smartphone", 420},
        {"Apple", "iPhone 12", "A2403", "Smartphone", 360},
        {"Apple", "iPhone 11", "A2221", "Smartphone", 240},
        {"Apple", "iPad Air 4", "A2316", "Tablet", 390},
        {"Samsung", "Galaxy S21", "SM-G991B", "Smartphone", 380},
        {"Samsung", "Galaxy A52", "SM-A525F", "Smartphone", 190},
        {"Samsung", "Galaxy A12", "SM-A125F", "Smartphone", 85},
        {"Xiaomi", "Redmi Note 10", "M2101K7AG", "Smartphone", 95},
        {"Xiaomi", "Redmi 9A", "M2006C3LG", "Smartphone", 55},
        {"Huawei", "P30 Lite", "MAR-LX1A", "Smartphone", 110},
        {"Oppo", "A54", "CPH2239", "Smartphone", 90},
    };
    struct CategorySeed {
        const char* category;
        const char* label;
        double factor;
    };
    // The factor scales the device's screen price to this category's base price: for a device
    // whose screen costs 420, the battery's base is 420 × 0.28 = 117.6.
    const CategorySeed categories[] = {{"SCREEN", "Écran", 1.0},
                                       {"BATTERY", "Batterie", 0.28},
                                       {"CHARGING_PORT", "Port de charge", 0.12},
                                       {"CAMERA", "Caméra arrière", 0.35},
                                       {"SPEAKER", "Haut-parleur", 0.08}};
    // Parallel to qualityFactor: index q picks both the grade name and its price multiplier.
    const char* qualities[] = {"OEM", "PREMIUM", "STANDARD", "ECONOMY"};
    const double qualityFactor[] = {1.0, 0.78, 0.6, 0.45};
    // Counts parts across all devices, from 0 to 54. It drives each part's number of offers and
    // their vendors, grades, stock and age.
    int seed = 0;
    for (const DeviceSeed& d : deviceSeeds) {
        QString brandId;
        // Linear scan by name; if several brands shared a name, the last would win.
        for (const QJsonValue& b : std::as_const(m_brands)) {
            if (b.toObject().value(QStringLiteral("name")).toString() == QLatin1String(d.brand)) {
                brandId = b.toObject().value(QStringLiteral("id")).toString();
            }
        }
        const QString deviceName = QString::fromUtf8(d.name);
        const QString deviceId = nextId(QStringLiteral("dev"));
        m_devices.append(QJsonObject{{QStringLiteral("id"), deviceId},
                                     {QStringLiteral("slug"), slugify(deviceName)},
                                     {QStringLiteral("name"), deviceName},
                                     {QStringLiteral("model"), QString::fromUtf8(d.model)},
                                     {QStringLiteral("deviceType"), QString::fromUtf8(d.type)},
                                     {QStringLiteral("imageUrl"), QString()},
                                     {QStringLiteral("brandId"), brandId}});
        // A device's parts are appended in category order, so a part's index is the device index ×
        // 5 plus the category index, and later code picks parts by such indexes.
        for (const CategorySeed& c : categories) {
            const QString partId = nextId(QStringLiteral("cpt"));
            m_parts.append(
                QJsonObject{{QStringLiteral("id"), partId},
                            {QStringLiteral("name"),
                             QString(QString::fromUtf8(c.label) + QLatin1Char(' ') + deviceName)},
                            {QStringLiteral("category"), QString::fromUtf8(c.category)},
                            {QStringLiteral("imageUrl"), QString()},
                            {QStringLiteral("deviceId"), deviceId}});
            // Two to three offers per part, from different vendors and grades.
            const int offers = 2 + seed % 2;
            // An even seed gives two offers and an odd seed three. The vendor index (seed + k) % 4
            // rotates through the four seeded vendors and never reaches the shop; the grade is
            // (seed + 2k) % 4. For seed 1, the first device's battery with base 117.6, k = 0 goes
            // to vendor 1 as PREMIUM at 117.6 × 0.78 = 91.728, rounded to 91.7. k = 1 goes to
            // vendor 2 as ECONOMY at 117.6 × 0.45 × 1.05 = 55.566, rounded to 55.6. k = 2 goes to
            // vendor 3 as PREMIUM at 91.728 × 1.1, rounded to 100.9.
            for (int k = 0; k < offers; ++k) {
                const int vendorIndex = (seed + k) % 4;
                const int q = (seed + k * 2) % 4;
                // Multiplying by 10, rounding and dividing by 10 keeps one decimal. Each later
                // offer of a part adds another 5 % per step of k.
                const double price = std::round(d.screenPrice * c.factor * qualityFactor[q] *
                                                (1.0 + 0.05 * k) * 10) /
                                     10;
                m_offers.append(
                    QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("off"))},
                                {QStringLiteral("canonicalPartId"), partId},
                                {QStringLiteral("vendorId"),
                                 m_vendors[vendorIndex].toObject().value(QStringLiteral("id"))},
                                {QStringLiteral("price"), std::max(price, 8.0)},
                                {QStringLiteral("quality"), QString::fromUtf8(qualities[q])},
                                {QStringLiteral("warrantyDays"), q == 0 ? 180 : (q == 3 ? 30 : 90)},
                                {QStringLiteral("stock"), (seed * 7 + k * 3) % 23},
                                {QStringLiteral("imageUrl"), QString()},
                                {QStringLiteral("createdAt"), stamp(seed % 40)}});
            }
            // The counter advances once per part, not per offer, so all offers of a part share its
            // seed.
            ++seed;
        }
    }
    // The shop's own listings.
    const QString shopVendorId = m_vendors.last().toObject().value(QStringLiteral("id")).toString();
    // Parts i × 6 + 1 are 1, 7 and 13: the first device's battery, the second device's charging
    // port and the third device's rear camera. The listings cost 45, 65 and 85, hold 4, 3 and 2 in
    // stock and carry SKUs numbered from 101; only the middle one is discounted, by 10.
    for (int i = 0; i < 3; ++i) {
        m_offers.append(QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("off"))},
                                    {QStringLiteral("canonicalPartId"),
                                     m_parts[i * 6 + 1].toObject().value(QStringLiteral("id"))},
                                    {QStringLiteral("vendorId"), shopVendorId},
                                    {QStringLiteral("price"), 45.0 + 20 * i},
                                    {QStringLiteral("quality"), QStringLiteral("STANDARD")},
                                    {QStringLiteral("warrantyDays"), 60},
                                    {QStringLiteral("stock"), 4 - i},
                                    {QStringLiteral("sku"), QStringLiteral("ABS-%1").arg(101 + i)},
                                    {QStringLiteral("discount"), i == 1 ? 10 : 0},
                                    {QStringLiteral("createdAt"), stamp(3 + i)}});
    }

    // Orders: two purchases and one sale.
    const auto offerAt = [this](int i) { return m_offers[i].toObject(); };
    const QString shopId = shop.value(QStringLiteral("id")).toString();
    // Each row picks an offer by its position in m_offers. Offers 0 and 1 belong to part 0 and
    // offers 2 to 4 to part 1, so offer 5 is the first offer of part 2 and offer 12 the first
    // offer of part 5, the second device's screen. Their vendors follow the rotation above: offer
    // 0 belongs to vendor 0, offer 5 to vendor 2 and offer 12 to vendor 1.
    const struct {
        int offer;
        int qty;
        const char* status;
        int days;
    } orderSeeds[] = {{0, 2, "DELIVERED", 9}, {5, 1, "SHIPPED", 2}, {12, 1, "PENDING", 0}};
    for (const auto& s : orderSeeds) {
        const QJsonObject offer = offerAt(s.offer);
        // The order total is the offer price times the quantity. Offer 0 is the first device's OEM
        // screen at 420, so two of them make 840.
        const double price = offer.value(QStringLiteral("price")).toDouble();
        m_orders.append(
            QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("ord"))},
                        {QStringLiteral("buyerId"), shopId},
                        {QStringLiteral("vendorId"), offer.value(QStringLiteral("vendorId"))},
                        {QStringLiteral("status"), QString::fromUtf8(s.status)},
                        {QStringLiteral("createdAt"), stamp(s.days, 11)},
                        {QStringLiteral("totalAmount"), price * s.qty},
                        {QStringLiteral("items"),
                         QJsonArray{QJsonObject{{QStringLiteral("quantity"), s.qty},
                                                {QStringLiteral("price"), price},
                                                {QStringLiteral("vendorPartId"),
                                                 offer.value(QStringLiteral("id"))}}}}});
    }
    // The last offer at this point is the shop's third listing, priced 85, so this sale is worth
    // 85; its buyer is the owner of the vendor at index 1.
    const QJsonObject soldOffer = m_offers.last().toObject();
    m_orders.append(QJsonObject{
        {QStringLiteral("id"), nextId(QStringLiteral("ord"))},
        {QStringLiteral("buyerId"), m_vendors[1].toObject().value(QStringLiteral("userId"))},
        {QStringLiteral("vendorId"), shopVendorId},
        {QStringLiteral("status"), QStringLiteral("PENDING")},
        {QStringLiteral("createdAt"), stamp(1, 16)},
        {QStringLiteral("totalAmount"), soldOffer.value(QStringLiteral("price"))},
        {QStringLiteral("items"),
         QJsonArray{QJsonObject{
             {QStringLiteral("quantity"), 1},
             {QStringLiteral("price"), soldOffer.value(QStringLiteral("price"))},
             {QStringLiteral("vendorPartId"), soldOffer.value(QStringLiteral("id"))}}}}});

    // A conversation with the first vendor, the last message unread.
    const QString vendorUser = m_vendors[0].toObject().value(QStringLiteral("userId")).toString();
    // The conversation is tied to the first order, whose offer belongs to vendor 0; that vendor's
    // owner is also the partner here.
    const QString firstOrder = m_orders[0].toObject().value(QStringLiteral("id")).toString();
    const struct {
        bool fromShop;
        const char* subject;
        const char* body;
        int days;
        bool read;
    } messageSeeds[] = {
        {true, "Écran iPhone 13", "Bonjour, l'écran OEM est-il toujours disponible en 2 pièces ?",
         10, true},
        {false, "Re: Écran iPhone 13", "Oui, expédition demain matin par Rapid-Poste.", 10, true},
        {false, "Livraison", "Votre colis est arrivé au dépôt de l'Ariana.", 1, false},
    };
    // Shop messages are stamped at 9:15 and the vendor's at 14:15, which keeps a same-day question
    // before its answer.
    for (const auto& s : messageSeeds) {
        m_messages.append(
            QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("msg"))},
                        {QStringLiteral("senderId"), s.fromShop ? shopId : vendorUser},
                        {QStringLiteral("recipientId"), s.fromShop ? vendorUser : shopId},
                        {QStringLiteral("subject"), QString::fromUtf8(s.subject)},
                        {QStringLiteral("body"), QString::fromUtf8(s.body)},
                        {QStringLiteral("type"), QStringLiteral("ORDER_INQUIRY")},
                        {QStringLiteral("orderId"), firstOrder},
                        {QStringLiteral("isRead"), s.read},
                        {QStringLiteral("createdAt"), stamp(s.days, s.fromShop ? 9 : 14)}});
    }

    // Wallet, newest transaction first.
    m_balance = 245.5;
    // The balance set just above, 245.5, equals the sum of these four amounts, -84 + 150 + 20 +
    // 159.5, including the deposit still being verified.
    const struct {
        const char* type;
        double amount;
        const char* status;
        const char* provider;
        const char* description;
        int days;
    } txSeeds[] = {{"PAYMENT", -84.0, "COMPLETED", "WALLET", "Commande TechParts Tunis", 2},
                   {"DEPOSIT", 150.0, "VERIFYING", "MANUAL", "Virement bancaire", 3},
                   {"REWARD", 20.0, "COMPLETED", "REFERRAL", "Parrainage", 15},
                   {"DEPOSIT", 159.5, "COMPLETED", "MANUAL", "Versement initial", 40}};
    // Rows are appended newest first, at 2, 3, 15 and 40 days back. seedVendorScreens appends only
    // older rows after these, so the list stays newest first and index 1 stays the verifying
    // deposit.
    for (const auto& s : txSeeds) {
        m_transactions.append(
            QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("tx"))},
                        {QStringLiteral("type"), QString::fromUtf8(s.type)},
                        {QStringLiteral("amount"), s.amount},
                        {QStringLiteral("status"), QString::fromUtf8(s.status)},
                        {QStringLiteral("provider"), QString::fromUtf8(s.provider)},
                        {QStringLiteral("description"), QString::fromUtf8(s.description)},
                        {QStringLiteral("proofUrl"), QString()},
                        {QStringLiteral("createdAt"), stamp(s.days)}});
    }

    // One active and one pending referral; seedVendorScreens appends three more.
    m_referrals = QJsonArray{
        QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("ref"))},
                    {QStringLiteral("refereeName"), QStringLiteral("GSM Plus Bizerte")},
                    {QStringLiteral("status"), QStringLiteral("ACTIVE")},
                    {QStringLiteral("createdAt"), stamp(50)},
                    {QStringLiteral("activatedAt"), stamp(44)}},
        QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("ref"))},
                    {QStringLiteral("refereeName"), QStringLiteral("Phone Clinic Monastir")},
                    {QStringLiteral("status"), QStringLiteral("PENDING")},
                    {QStringLiteral("createdAt"), stamp(6)},
                    {QStringLiteral("activatedAt"), QJsonValue::Null}}};
    // The reward starts LOCKED, with null type, deadline and claim date; seedVendorScreens makes
    // it AVAILABLE.
    m_reward = QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("rwd"))},
                           {QStringLiteral("status"), QStringLiteral("LOCKED")},
                           {QStringLiteral("rewardType"), QJsonValue::Null},
                           {QStringLiteral("claimDeadline"), QJsonValue::Null},
                           {QStringLiteral("claimedAt"), QJsonValue::Null},
                           {QStringLiteral("creditAmount"), 50},
                           {QStringLiteral("creditUsed"), 0}};

    // The first customer has a WhatsApp number and is referenced by the repair below; the second,
    // a company, has none.
    m_customers = QJsonArray{
        QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("cus"))},
                    {QStringLiteral("full_name"), QStringLiteral("Ines Bouaziz")},
                    {QStringLiteral("phoneNumber"), QStringLiteral("+216 55 210 334")},
                    {QStringLiteral("email"), QStringLiteral("ines.bouaziz@example.tn")},
                    {QStringLiteral("customerType"), QStringLiteral("Individual")},
                    {QStringLiteral("whatsappNumber"), QStringLiteral("+216 55 210 334")}},
        QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("cus"))},
                    {QStringLiteral("full_name"), QStringLiteral("Société Medina Services")},
                    {QStringLiteral("phoneNumber"), QStringLiteral("+216 71 900 800")},
                    {QStringLiteral("email"), QStringLiteral("contact@medina-services.tn")},
                    {QStringLiteral("customerType"), QStringLiteral("Company")}}};
    // The repair's name and id share one generated value. The tracking id embeds today's local
    // date as yyMMdd, whereas stamp works in UTC.
    const QString repairId = nextId(QStringLiteral("rep"));
    m_repairs.append(QJsonObject{
        {QStringLiteral("name"), repairId},
        {QStringLiteral("id"), repairId},
        {QStringLiteral("tracking_id"),
         QStringLiteral("REP-%1-4821")
             .arg(QDate::currentDate().toString(QStringLiteral("yyMMdd")))},
        {QStringLiteral("customer"), m_customers[0].toObject().value(QStringLiteral("id"))},
        {QStringLiteral("customer_name"), QStringLiteral("Ines Bouaziz")},
        {QStringLiteral("brand"), QStringLiteral("Apple")},
        {QStringLiteral("device"), QStringLiteral("iPhone 12")},
        {QStringLiteral("status"), QStringLiteral("In Progress")},
        {QStringLiteral("priority"), QStringLiteral("Standard")},
        {QStringLiteral("booking_date"), stamp(1)},
        {QStringLiteral("grand_total"), 180.0},
        {QStringLiteral("payment_status"), QStringLiteral("Partially Paid")}});

    // Both run after everything above because they pick vendors, parts, offers and transactions by
    // index.
    seedMarketplaceScreens(shopId);
    seedVendorScreens(shopId);
}

// What the marketplace screens show beyond the basics: pictures, a vendor rated 0 and one
// without rating or city, orders in every status (late ones, an unknown status, an item whose
// part is gone), and conversations with unread messages.
void MarketplaceTestServer::seedMarketplaceScreens(const QString& shopId) {
    // Pictures: the first two vendors' logos and the screens' and batteries' photos.
    for (int i = 0; i < 2; ++i) {
        // toObject() returns a copy, so each vendor is changed and written back. The logo path is
        // built from the vendor's slug.
        QJsonObject vendor = m_vendors[i].toObject();
        vendor.insert(QStringLiteral("logo"),
                      QString(QStringLiteral("/images/logo-") +
                              vendor.value(QStringLiteral("slug")).toString() +
                              QStringLiteral(".png")));
        m_vendors[i] = vendor;
    }
    // Only SCREEN and BATTERY parts, two of each device's five, get an image path built from the
    // part id; the rest keep an empty imageUrl.
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        QJsonObject part = m_parts[i].toObject();
        const QString category = part.value(QStringLiteral("category")).toString();
        if (category == QLatin1String("SCREEN") || category == QLatin1String("BATTERY")) {
            part.insert(QStringLiteral("imageUrl"),
                        QString(QStringLiteral("/images/") +
                                part.value(QStringLiteral("id")).toString() +
                                QStringLiteral(".png")));
            m_parts[i] = part;
        }
    }

    // Two newer vendors: one rated 0, one not rated yet and without a city.
    const struct {
        const char* company;
        const char* slug;
        const char* city; // empty: none
        bool rated;
        const char* first;
        const char* last;
    } newcomers[] = {
        {"Gabès Pièces Express", "gabes-pieces-express", "Gabès", true, "Walid", "Ferchichi"},
        {"Kairouan Phone Parts", "kairouan-phone-parts", "", false, "Sonia", "Mejri"}};
    // Each newcomer gets an owner account whose email is built from its slug. It starts with no
    // logo, rating, city or phone keys and with zero sales.
    for (const auto& n : newcomers) {
        const QJsonObject owner =
            addUser(QString(QString::fromUtf8(n.slug) + QStringLiteral("@vendors.kelvaro.test")),
                    demoPassword(), QString::fromUtf8(n.first), QString::fromUtf8(n.last));
        // The single review is rated 0 for the rated newcomer and 3 for the other.
        QJsonObject vendor{
            {QStringLiteral("id"), nextId(QStringLiteral("ven"))},
            {QStringLiteral("userId"), owner.value(QStringLiteral("id"))},
            {QStringLiteral("companyName"), QString::fromUtf8(n.company)},
            {QStringLiteral("slug"), QString::fromUtf8(n.slug)},
            {QStringLiteral("country"), QStringLiteral("Tunisie")},
            {QStringLiteral("email"), owner.value(QStringLiteral("email"))},
            {QStringLiteral("totalSales"), 0},
            {QStringLiteral("reviews"),
             QJsonArray{
                 QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("rev"))},
                             {QStringLiteral("rating"), n.rated ? 0 : 3},
                             {QStringLiteral("user"),
                              QJsonObject{{QStringLiteral("firstName"), QStringLiteral("Imed")},
                                          {QStringLiteral("lastName"), QStringLiteral("Sassi")}}},
                             {QStringLiteral("createdAt"), stamp(4)}}}}};
        // Only the rated newcomer gets a rating key, set to 0; the other has no rating key at all.
        if (n.rated) {
            vendor.insert(QStringLiteral("rating"), 0);
        }
        // An empty city string means neither city nor phone is added.
        if (*n.city != '\0') {
            vendor.insert(QStringLiteral("city"), QString::fromUtf8(n.city));
            vendor.insert(QStringLiteral("phone"), QStringLiteral("+216 75 270 118"));
        }
        m_vendors.append(vendor);
        // Parts are picked at (11k + base) modulo the part count, so with 55 parts the rated
        // newcomer offers parts 2, 13 and 24 and the other offers parts 7, 18 and 29. Prices are
        // 19.5, 26.5 and 33.5, the second offer is out of stock and the third has a zero-day
        // warranty.
        for (int k = 0; k < 3; ++k) {
            const QJsonObject part =
                m_parts[(k * 11 + (n.rated ? 2 : 7)) % m_parts.size()].toObject();
            m_offers.append(
                QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("off"))},
                            {QStringLiteral("canonicalPartId"), part.value(QStringLiteral("id"))},
                            {QStringLiteral("vendorId"), vendor.value(QStringLiteral("id"))},
                            {QStringLiteral("price"), 19.5 + 7 * k},
                            {QStringLiteral("quality"),
                             k == 0 ? QStringLiteral("ECONOMY") : QStringLiteral("STANDARD")},
                            {QStringLiteral("warrantyDays"), k == 2 ? 0 : 30},
                            {QStringLiteral("stock"), k == 1 ? 0 : 6},
                            {QStringLiteral("createdAt"), stamp(k)}});
        }
    }

    // Orders in every status, newest first after the first three.
    const struct {
        int offer;
        int qty;
        const char* status;
        int days;
        bool missingPart;
    } orderSeeds[] = {{9, 3, "CONFIRMED", 4, false},
                      {20, 1, "CANCELLED", 12, false},
                      {31, 2, "SHIPPED", 15, true},
                      {44, 1, "RETURNED", 1, false}};
    // Offers are again picked by their position in m_offers, and each order is stamped at 9:15 on
    // its day.
    for (const auto& o : orderSeeds) {
        const QJsonObject offer = m_offers[o.offer].toObject();
        const double price = offer.value(QStringLiteral("price")).toDouble();
        QJsonArray items{
            QJsonObject{{QStringLiteral("quantity"), o.qty},
                        {QStringLiteral("price"), price},
                        {QStringLiteral("vendorPartId"), offer.value(QStringLiteral("id"))}}};
        // When a part is missing, the extra item's 12.0 is added to the total, so the total still
        // equals the sum of the items.
        double total = price * o.qty;
        if (o.missingPart) {
            items.append(
                QJsonObject{{QStringLiteral("quantity"), 1},
                            {QStringLiteral("price"), 12.0},
                            {QStringLiteral("vendorPartId"), QStringLiteral("off-retired")}});
            total += 12.0;
        }
        m_orders.append(
            QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("ord"))},
                        {QStringLiteral("buyerId"), shopId},
                        {QStringLiteral("vendorId"), offer.value(QStringLiteral("vendorId"))},
                        {QStringLiteral("status"), QString::fromUtf8(o.status)},
                        {QStringLiteral("createdAt"), stamp(o.days, 9)},
                        {QStringLiteral("totalAmount"), total},
                        {QStringLiteral("items"), items}});
    }

    // Two more conversations: one with unread messages (and the shop's own unread one), one
    // read.
    const QString second = m_vendors[1].toObject().value(QStringLiteral("userId")).toString();
    // The partners are the owners of the vendors at index 1 and 2.
    const QString third = m_vendors[2].toObject().value(QStringLiteral("userId")).toString();
    const struct {
        QString partner;
        bool fromShop;
        const char* subject;
        const char* body;
        int days;
        bool read;
    } messageSeeds[] = {
        {second, true, "Batterie Galaxy A52", "Bonjour,\nAvez-vous 5 batteries en stock ?", 3,
         false},
        {second, false, "Re: Batterie Galaxy A52", "Oui, 5 pièces disponibles.", 2, false},
        {second, false, "Re: Batterie Galaxy A52",
         "Je peux aussi vous proposer la version Premium.", 2, false},
        {third, true, "Port de charge", "Le port de charge du Redmi 9A est-il compatible 9C ?", 20,
         true},
        {third, false, "Re: Port de charge", "Non, la nappe est différente.", 19, true},
    };
    // These messages are of type GENERAL and carry no order id. They are stamped at 9:15 for the
    // shop and 15:15 for the partner.
    for (const auto& m : messageSeeds) {
        m_messages.append(
            QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("msg"))},
                        {QStringLiteral("senderId"), m.fromShop ? shopId : m.partner},
                        {QStringLiteral("recipientId"), m.fromShop ? m.partner : shopId},
                        {QStringLiteral("subject"), QString::fromUtf8(m.subject)},
                        {QStringLiteral("body"), QString::fromUtf8(m.body)},
                        {QStringLiteral("type"), QStringLiteral("GENERAL")},
                        {QStringLiteral("isRead"), m.read},
                        {QStringLiteral("createdAt"), stamp(m.days, m.fromShop ? 9 : 15)}});
    }
}

// What the referral, wallet and vendor screens show: referrals enough for the reward (one
// without a name), a reward to claim, a wallet history longer than one screen in every status
// with proofs, and more of the shop's own offers than one page holds.
void MarketplaceTestServer::seedVendorScreens(const QString& shopId) {
    // The parameter is not used here.
    Q_UNUSED(shopId);
    const struct {
        const char* name;
        bool active;
        int days;
    } referralSeeds[] = {{"Réparation Express Sousse", true, 20},
                         {"", true, 12},
                         {"Atelier Mobile Gafsa", false, 2}};
    // An active referral is activated one day after its creation date, and a pending one keeps a
    // null activation. The row with an empty name is stored with an empty refereeName string.
    // After this loop there are five referrals, three of them active.
    for (const auto& r : referralSeeds) {
        m_referrals.append(
            QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("ref"))},
                        {QStringLiteral("refereeName"), QString::fromUtf8(r.name)},
                        {QStringLiteral("status"),
                         r.active ? QStringLiteral("ACTIVE") : QStringLiteral("PENDING")},
                        {QStringLiteral("createdAt"), stamp(r.days)},
                        {QStringLiteral("activatedAt"),
                         r.active ? QJsonValue(stamp(r.days - 1)) : QJsonValue::Null}});
    }
    // Updates the reward in place: it becomes available, gets a claim deadline 21 days in the
    // future through a negative day count, and its credit amount drops to 0.
    m_reward.insert(QStringLiteral("status"), QStringLiteral("AVAILABLE"));
    m_reward.insert(QStringLiteral("claimDeadline"), stamp(-21));
    m_reward.insert(QStringLiteral("creditAmount"), 0);

    // The receipt of the pending transfer, and older transactions in every status.
    QJsonObject verifying = m_transactions[1].toObject();
    // Index 1 is the VERIFYING deposit seeded earlier; the copy is changed and written back.
    verifying.insert(QStringLiteral("proofUrl"), QStringLiteral("/images/recu-virement.png"));
    m_transactions[1] = verifying;
    const struct {
        const char* type;
        double amount;
        const char* status;
        const char* provider;
        const char* description;
        const char* proof;
        int days;
    } txSeeds[] = {
        {"DEPOSIT", 80.0, "PENDING", "MANUAL", "", "/images/recu-versement.png", 41},
        {"DEPOSIT", 60.0, "REJECTED", "MANUAL", "Virement illisible", "", 43},
        {"PAYMENT", 12.5, "FAILED", "WALLET", "", "", 45},
        {"WITHDRAW", 12.5, "COMPLETED", "", "", "", 46},
        {"PAYMENT", 36.0, "COMPLETED", "WALLET", "Commande Sfax Mobile Pièces", "", 48},
        {"REWARD", 10.0, "COMPLETED", "REFERRAL", "Parrainage", "", 52},
        {"DEPOSIT", 200.0, "COMPLETED", "KONNECT", "", "", 60},
        {"PAYMENT", 54.0, "COMPLETED", "WALLET", "Commande Sousse Repair Supply", "", 63},
    };
    // An empty provider, description or proof is stored as an empty string, not null. Each row's
    // hour is 9 plus its age modulo 8, so 41 days back is stamped at 10:15 and 46 days back at
    // 15:15. Ages run from 41 to 63, older than every earlier row, so the list stays newest first.
    for (const auto& t : txSeeds) {
        m_transactions.append(
            QJsonObject{{QStringLiteral("id"), nextId(QStringLiteral("tx"))},
                        {QStringLiteral("type"), QString::fromUtf8(t.type)},
                        {QStringLiteral("amount"), t.amount},
                        {QStringLiteral("status"), QString::fromUtf8(t.status)},
                        {QStringLiteral("provider"), QString::fromUtf8(t.provider)},
                        {QStringLiteral("description"), QString::fromUtf8(t.description)},
                        {QStringLiteral("proofUrl"), QString::fromUtf8(t.proof)},
                        {QStringLiteral("createdAt"), stamp(t.days, 9 + t.days % 8)}});
    }

    // 23 own offers in all: three pages of ten.
    QString shopVendorId;
    // The shop's vendor is found by its slug, since it is no longer the last vendor.
    for (const QJsonValue& v : std::as_const(m_vendors)) {
        if (v.toObject().value(QStringLiteral("slug")).toString() ==
            QLatin1String("atelier-ben-salah")) {
            shopVendorId = v.toObject().value(QStringLiteral("id")).toString();
        }
    }
    const char* qualities[] = {"OEM", "PREMIUM", "STANDARD", "ECONOMY"};
    const int stocks[] = {0, 3, 10, 11, 25};
    // Parts are picked at (7i + 3) modulo the part count, so with 55 parts i = 0 takes part 3 and
    // i = 8 takes part 4. Prices rise by 6.25 from 18.5 up to 137.25 at i = 19. Grades cycle
    // through the four names and stock through 0, 3, 10, 11 and 25, so every fifth listing is out
    // of stock.
    for (int i = 0; i < 20; ++i) {
        const QJsonObject part = m_parts[(i * 7 + 3) % m_parts.size()].toObject();
        QJsonObject offer{{QStringLiteral("id"), nextId(QStringLiteral("off"))},
                          {QStringLiteral("canonicalPartId"), part.value(QStringLiteral("id"))},
                          {QStringLiteral("vendorId"), shopVendorId},
                          {QStringLiteral("price"), 18.5 + 6.25 * i},
                          {QStringLiteral("quality"), QString::fromUtf8(qualities[i % 4])},
                          {QStringLiteral("warrantyDays"), 90},
                          {QStringLiteral("stock"), stocks[i % 5]},
                          {QStringLiteral("createdAt"), stamp(5 + i)}};
        // Every third listing (i = 2, 5, 8 and so on) has no sku; the others get the number 201 +
        // i.
        if (i % 3 != 2) {
            offer.insert(QStringLiteral("sku"), QStringLiteral("ABS-%1").arg(201 + i));
        }
        // Listings with i % 4 == 1 carry a discount of 5 + i, which gives 6, 10, 14, 18 and 22 for
        // i = 1, 5, 9, 13 and 17.
        if (i % 4 == 1) {
            offer.insert(QStringLiteral("discount"), 5 + i);
        }
        m_offers.append(offer);
    }
}

} // namespace kelvaro::test
