/*
 * Holds the demonstration catalogue as function-local static lists of string literals and numbers.
 * Each list is built on its first call and returned by const reference for the life of the
 * program. Device models are written as groups of one brand and one device type with several
 * names, and expand flattens them into one SeedModel per name, keeping both group order and name
 * order. SeedRepository reads these lists in its step order and matches records across them by
 * exact text: model brands against brands(), defect categories against defectCategories(), product
 * categories against productCategories(). A spelling that differs between two lists therefore
 * drops the record or leaves it without a category, with no error.
 */
#include "db/repositories/SeedCatalogue.h"

#include <initializer_list>

namespace kelvaro::seed {

namespace {

// One brand's models of one type, in seed order.
struct ModelGroup {
    // Must equal a brands() entry character for character: seedDeviceModels looks brands up by
    // exact stored name and skips every model of a group whose brand it cannot find.
    const char* brand;
    // Copied unchanged into every SeedModel of the group and stored as each model's device type;
    // the groups here use smartphone, tablet, smartwatch, laptop and console.
    const char* deviceType;
    // Only borrowed for the call to expand: the backing array of a braced list ends with the full
    // expression that builds the groups, so expand copies each pointer out; the pointers
    // themselves point at string literals, which last for the whole program.
    std::initializer_list<const char*> names;
};

// Flattens the groups into one list, group by group and name by name, so model seed order is the
// written order in models(). An empty names list contributes nothing and an empty groups list
// gives an empty QList. For example, the first group yields Apple / iPhone 15 Pro Max / smartphone
// first and Apple / iPhone 7 / smartphone twenty-ninth, and the tablet group's first name comes
// thirtieth.
QList<SeedModel> expand(std::initializer_list<ModelGroup> groups) {
    QList<SeedModel> models;
    for (const ModelGroup& group : groups) {
        for (const char* name : group.names) {
            // The braced values follow SeedModel's field order (brand, name, device type), not
            // ModelGroup's (brand, device type, names), so the type is passed last here.
            models.append({group.brand, name, group.deviceType});
        }
    }
    return models;
}

} // namespace

// Names in the order seedBrands inserts them. seedBrands checks each one with a name lookup before
// inserting, while seedDeviceModels later needs a stored brand whose name equals the literal
// exactly. Vivo and LG are listed here, but no group in models() names them, so they are seeded
// without any model.
const QList<const char*>& brands() {
    // Smartphone makers first, then computer makers, then console makers.
    static const QList<const char*> list{
        "Apple",  "Samsung",   "Huawei",   "Xiaomi",      "Oppo",   "Vivo",   "OnePlus",
        "Google", "Sony",      "LG",       "Motorola",    "Nokia",  "Realme", "Honor",
        "Tecno",  "Infinix",   "Dell",     "HP",          "Lenovo", "Asus",   "Acer",
        "MSI",    "Microsoft", "Nintendo", "PlayStation", "Xbox"};
    // The static is built once, on the first call; the language serializes concurrent first calls,
    // and the returned reference stays valid until program exit.
    return list;
}

// Seed order is group order, so all of one brand's types come together: Apple's smartphones,
// tablets, smartwatches and laptops all come before Samsung's first phone. A stored brand id plus
// model name is the key seedDeviceModels deduplicates on. A name repeated under the same brand is
// added once, while the same name under two brands is added for each.
const QList<SeedModel>& models() {
    // expand runs only on the first call; the braced groups and their nested name lists exist just
    // during that call, and only the copied pointers survive in the static list.
    static const QList<SeedModel> list = expand({
        {"Apple",
         "smartphone",
         {"iPhone 15 Pro Max", "iPhone 15 Pro", "iPhone 15 Plus", "iPhone 15",
          "iPhone 14 Pro Max", "iPhone 14 Pro", "iPhone 14 Plus", "iPhone 14",
          "iPhone 13 Pro Max", "iPhone 13 Pro", "iPhone 13",      "iPhone 13 Mini",
          "iPhone 12 Pro Max", "iPhone 12 Pro", "iPhone 12",      "iPhone 12 Mini",
          "iPhone 11 Pro Max", "iPhone 11 Pro", "iPhone 11",      "iPhone XS Max",
          "iPhone XS",         "iPhone XR",     "iPhone X",       "iPhone SE 2022",
          "iPhone SE 2020",    "iPhone 8 Plus", "iPhone 8",       "iPhone 7 Plus",
          "iPhone 7"}},
        {"Apple",
         "tablet",
         {"iPad Pro 12.9\" (2024)", "iPad Pro 11\" (2024)", "iPad Air (2024)", "iPad (10th Gen)",
          "iPad Mini (6th Gen)", "iPad Pro 12.9\" (2022)", "iPad Pro 11\" (2022)", "iPad Air 5",
          "iPad 9th Gen"}},
        {"Apple",
         "smartwatch",
         {"Apple Watch Ultra 2", "Apple Watch Series 9", "Apple Watch SE (2023)",
          "Apple Watch Series 8", "Apple Watch Series 7"}},
        {"Apple",
         "laptop",
         {"MacBook Pro 16\" M3", "MacBook Pro 14\" M3", "MacBook Air 15\" M3",
          "MacBook Air 13\" M3", "MacBook Pro 16\" M2", "MacBook Pro 14\" M2", "MacBook Air M2",
          "MacBook Air M1"}},
        {"Samsung",
         "smartphone",
         {"Galaxy S24 Ultra", "Galaxy S24+",      "Galaxy S24",       "Galaxy S23 Ultra",
          "Galaxy S23+",      "Galaxy S23",       "Galaxy S22 Ultra", "Galaxy S22+",
          "Galaxy S22",       "Galaxy S21 Ultra", "Galaxy S21+",      "Galaxy S21",
          "Galaxy S20 Ultra", "Galaxy S20+",      "Galaxy S20",       "Galaxy A54",
          "Galaxy A34",       "Galaxy A24",       "Galaxy A14",       "Galaxy A53",
          "Galaxy A33",       "Galaxy A23",       "Galaxy A13",       "Galaxy Z Fold 5",
          "Galaxy Z Flip 5",  "Galaxy Z Fold 4",  "Galaxy Z Flip 4"}},
        {"Samsung",
         "tablet",
         {"Galaxy Tab S9 Ultra", "Galaxy Tab S9+", "Galaxy Tab S9", "Galaxy Tab S8 Ultra",
          "Galaxy Tab S8+", "Galaxy Tab S8", "Galaxy Tab A8"}},
        {"Samsung",
         "smartwatch",
         {"Galaxy Watch 6 Classic", "Galaxy Watch 6", "Galaxy Watch 5 Pro", "Galaxy Watch 5"}},
        {"Huawei",
         "smartphone",
         {"P60 Pro", "P60", "Mate 60 Pro", "Mate 60", "Nova 11", "Nova 10"}},
        {"Huawei", "tablet", {"MatePad Pro", "MatePad 11"}},
        {"Huawei", "smartwatch", {"Watch GT 4", "Watch GT 3"}},
        {"Xiaomi",
         "smartphone",
         {"Xiaomi 14 Ultra", "Xiaomi 14 Pro", "Xiaomi 14", "Xiaomi 13 Ultra", "Xiaomi 13 Pro",
          "Xiaomi 13", "Redmi Note 13 Pro+", "Redmi Note 13 Pro", "Redmi Note 13",
          "Redmi Note 12 Pro+", "Redmi Note 12 Pro", "Redmi Note 12", "Redmi 13C", "Redmi 12",
          "POCO X6 Pro", "POCO X6", "POCO F5 Pro", "POCO F5"}},
        {"Xiaomi", "tablet", {"Xiaomi Pad 6", "Xiaomi Pad 5"}},
        {"Oppo",
         "smartphone",
         {"Find X7 Ultra", "Find X7", "Find X6 Pro", "Reno 11 Pro", "Reno 11", "Reno 10 Pro+",
          "A98", "A78", "A58"}},
        {"OnePlus",
         "smartphone",
         {"OnePlus 12", "OnePlus 12R", "OnePlus 11", "OnePlus Nord 3", "OnePlus Nord CE 3"}},
        {"OnePlus", "tablet", {"OnePlus Pad"}},
        {"Google",
         "smartphone",
         {"Pixel 8 Pro", "Pixel 8", "Pixel 8a", "Pixel 7 Pro", "Pixel 7", "Pixel 7a", "Pixel 6 Pro",
          "Pixel 6"}},
        {"Google", "smartwatch", {"Pixel Watch 2"}},
        {"Google", "tablet", {"Pixel Tablet"}},
        {"Honor", "smartphone", {"Magic 6 Pro", "Magic 6", "Magic V2", "90", "X9b"}},
        {"Realme", "smartphone", {"GT 5 Pro", "GT 5", "12 Pro+", "12 Pro", "C67", "C55"}},
        {"Sony", "smartphone", {"Xperia 1 V", "Xperia 5 V", "Xperia 10 V"}},
        {"Nokia", "smartphone", {"G42 5G", "G22", "C32"}},
        {"Motorola",
         "smartphone",
         {"Edge 40 Pro", "Edge 40", "Razr 40 Ultra", "Moto G84", "Moto G54"}},
        {"Tecno", "smartphone", {"Phantom X2 Pro", "Camon 20 Pro", "Spark 20 Pro"}},
        {"Infinix", "smartphone", {"Zero 30", "Note 30 Pro", "Hot 30"}},
        {"Dell", "laptop", {"XPS 15", "XPS 13", "Inspiron 15", "Latitude 5540"}},
        {"HP", "laptop", {"Spectre x360", "Envy 15", "Pavilion 15", "EliteBook 840"}},
        {"Lenovo", "laptop", {"ThinkPad X1 Carbon", "ThinkPad T14", "IdeaPad 5", "Legion 5 Pro"}},
        {"Asus", "laptop", {"ZenBook 14", "ROG Zephyrus G14", "VivoBook 15"}},
        {"Acer", "laptop", {"Swift 5", "Aspire 5", "Predator Helios 300"}},
        {"MSI", "laptop", {"Stealth 16", "Katana 15"}},
        {"Microsoft", "tablet", {"Surface Pro 9"}},
        {"Microsoft", "laptop", {"Surface Laptop 5"}},
        {"Nintendo", "console", {"Switch OLED", "Switch", "Switch Lite"}},
        {"PlayStation", "console", {"PS5", "PS5 Digital", "PS4 Pro", "PS4 Slim"}},
        {"Xbox", "console", {"Xbox Series X", "Xbox Series S", "Xbox One X"}},
    });
    return list;
}

// Defect category names in insertion order. Each SeedDefect's category must equal one of these
// exactly, because seedDefects skips any defect whose category name it does not find among stored
// defect categories. SeedRepository's text() reads every literal with QString::fromUtf8, so the
// accented names are expected as UTF-8 bytes.
const QList<const char*>& defectCategories() {
    // The defects() list below is grouped in this same order for reading; seeding itself looks
    // categories up by name and does not depend on the grouping.
    static const QList<const char*> list{"Écran & Affichage",
                                         "Batterie & Charge",
                                         "Connectivité",
                                         "Audio & Son",
                                         "Caméra",
                                         "Boutons & Châssis",
                                         "Carte Mère & Logiciel",
                                         "Stockage & Mémoire",
                                         "Eau & Oxydation"};
    return list;
}

// Each entry is name, category name, default price, estimated time in minutes and description, in
// SeedDefect's field order. For example, the first entry seeds a defect with a default price of
// 150 and an estimate of 45 minutes, while data recovery is the longest at 240 minutes.
const QList<SeedDefect>& defects() {
    // The name is the duplicate key: seedDefects skips an entry whose name a defect in the
    // database already carries, whatever its category or price. Changing a price or time here
    // therefore does not update a shop that has already been seeded.
    static const QList<SeedDefect> list{
        // Écran & Affichage
        {"Remplacement écran LCD", "Écran & Affichage", 150, 45,
         "Remplacement complet de l'écran LCD"},
        {"Remplacement écran OLED", "Écran & Affichage", 280, 60,
         "Écran OLED compatible haute qualité"},
        {"Remplacement écran Original", "Écran & Affichage", 450, 60,
         "Écran original constructeur"},
        {"Remplacement vitre tactile", "Écran & Affichage", 120, 60,
         "Remplacement de la vitre tactile seule"},
        {"Réparation rétroéclairage", "Écran & Affichage", 90, 90,
         "Réparation du circuit de rétroéclairage"},
        {"Remplacement vitre arrière", "Écran & Affichage", 100, 90,
         "Remplacement de la vitre arrière"},
        {"Film protection écran", "Écran & Affichage", 15, 10, "Pose film de protection"},
        {"Réparation lignes écran", "Écran & Affichage", 80, 60,
         "Diagnostic et réparation des lignes à l'écran"},
        // Batterie & Charge
        {"Remplacement batterie", "Batterie & Charge", 80, 30, "Batterie neuve compatible"},
        {"Remplacement batterie Original", "Batterie & Charge", 120, 30,
         "Batterie d'origine constructeur"},
        {"Remplacement port de charge", "Batterie & Charge", 60, 45,
         "Remplacement du connecteur de charge"},
        {"Réparation charge sans fil", "Batterie & Charge", 90, 60,
         "Réparation de la bobine de charge sans fil"},
        {"Calibration batterie", "Batterie & Charge", 25, 120, "Recalibrage logiciel batterie"},
        {"Remplacement nappe charge", "Batterie & Charge", 70, 60,
         "Remplacement de la nappe de charge"},
        // Connectivité
        {"Réparation WiFi", "Connectivité", 80, 60, "Réparation du module WiFi"},
        {"Réparation Bluetooth", "Connectivité", 70, 60, "Réparation du module Bluetooth"},
        {"Réparation antenne réseau", "Connectivité", 100, 60, "Remplacement de l'antenne réseau"},
        {"Réparation NFC", "Connectivité", 60, 45, "Réparation de l'antenne NFC"},
        {"Réparation GPS", "Connectivité", 70, 45, "Réparation du module GPS"},
        {"Remplacement tiroir SIM", "Connectivité", 25, 15, "Tiroir SIM neuf"},
        {"Réparation lecteur SIM", "Connectivité", 50, 45, "Réparation du lecteur de carte SIM"},
        // Audio & Son
        {"Remplacement haut-parleur", "Audio & Son", 45, 30, "Haut-parleur neuf"},
        {"Remplacement écouteur", "Audio & Son", 40, 30, "Écouteur interne neuf"},
        {"Réparation microphone", "Audio & Son", 55, 45, "Remplacement du microphone"},
        {"Remplacement prise jack", "Audio & Son", 50, 45, "Prise jack 3,5 mm neuve"},
        {"Nettoyage grille HP", "Audio & Son", 20, 15, "Nettoyage des grilles haut-parleur"},
        // Caméra
        {"Remplacement caméra arrière", "Caméra", 120, 45, "Module caméra arrière neuf"},
        {"Remplacement caméra avant", "Caméra", 80, 40, "Module caméra avant neuf"},
        {"Réparation flash", "Caméra", 50, 30, "Réparation du flash LED"},
        {"Remplacement lentille caméra", "Caméra", 40, 20, "Lentille de protection caméra"},
        {"Nettoyage capteur photo", "Caméra", 30, 20, "Nettoyage de la poussière du capteur"},
        {"Réparation autofocus", "Caméra", 90, 60, "Réparation du module autofocus"},
        // Boutons & Châssis
        {"Remplacement bouton power", "Boutons & Châssis", 50, 45, "Bouton d'alimentation neuf"},
        {"Remplacement boutons volume", "Boutons & Châssis", 50, 45, "Boutons de volume neufs"},
        {"Remplacement bouton home", "Boutons & Châssis", 40, 30, "Bouton home neuf"},
        {"Remplacement nappe power", "Boutons & Châssis", 70, 60, "Nappe du bouton power neuve"},
        {"Réparation Face ID", "Boutons & Châssis", 200, 120, "Réparation du module Face ID"},
        {"Réparation Touch ID", "Boutons & Châssis", 150, 90, "Réparation du capteur d'empreinte"},
        {"Remplacement châssis", "Boutons & Châssis", 180, 120, "Châssis complet neuf"},
        {"Réparation vibreur", "Boutons & Châssis", 45, 30, "Moteur de vibration neuf"},
        // Carte Mère & Logiciel
        {"Réparation carte mère", "Carte Mère & Logiciel", 250, 180, "Micro-soudure composants"},
        {"Réparation boot loop", "Carte Mère & Logiciel", 80, 90,
         "Sortie de la boucle de démarrage"},
        {"Déblocage iCloud", "Carte Mère & Logiciel", 150, 120, "Déblocage du compte iCloud"},
        {"Déblocage FRP Google", "Carte Mère & Logiciel", 60, 60,
         "Suppression du verrou FRP Google"},
        {"Mise à jour système", "Carte Mère & Logiciel", 25, 30,
         "Mise à jour du système d'exploitation"},
        {"Réinstallation système", "Carte Mère & Logiciel", 40, 60,
         "Réinstallation complète du système"},
        {"Récupération données", "Carte Mère & Logiciel", 150, 240, "Extraction données"},
        {"Suppression virus/malware", "Carte Mère & Logiciel", 35, 45,
         "Nettoyage des virus et logiciels malveillants"},
        {"Configuration téléphone", "Carte Mère & Logiciel", 30, 30,
         "Configuration et transfert des comptes"},
        // Stockage & Mémoire
        {"Upgrade stockage", "Stockage & Mémoire", 200, 180,
         "Augmentation de la capacité de stockage"},
        {"Réparation lecteur SD", "Stockage & Mémoire", 40, 45,
         "Réparation du lecteur de carte SD"},
        {"Transfert données", "Stockage & Mémoire", 50, 60,
         "Transfert des données vers un nouvel appareil"},
        // Eau & Oxydation
        {"Traitement oxydation", "Eau & Oxydation", 100, 120, "Traitement anti-oxydation"},
        {"Diagnostic dégât des eaux", "Eau & Oxydation", 30, 30,
         "Diagnostic complet après contact avec l'eau"},
        {"Désoxydation carte mère", "Eau & Oxydation", 150, 240, "Nettoyage approfondi CM"},
        {"Séchage téléphone", "Eau & Oxydation", 40, 60, "Séchage complet de l'appareil"},
    };
    return list;
}

// Product category names in insertion order. A SeedProduct whose category matches none of these
// exactly is still inserted by seedProducts, but without a category. Boutons & Châssis and
// Stockage & Mémoire also appear among the defect categories; those are inserted through a
// different repository, so the shared names are looked up separately.
const QList<const char*>& productCategories() {
    // Écrans Autres, Nappes & Câbles, Haut-Parleurs & Micros, Boutons & Châssis and the three
    // accessory categories receive no seed product: they wait for the shop's own.
    static const QList<const char*> list{"Écrans iPhone",
                                         "Écrans Samsung",
                                         "Écrans Autres",
                                         "Batteries",
                                         "Connecteurs de Charge",
                                         "Nappes & Câbles",
                                         "Caméras",
                                         "Haut-Parleurs & Micros",
                                         "Boutons & Châssis",
                                         "Outils & Équipements",
                                         "Accessoires Téléphone",
                                         "Accessoires Tablette",
                                         "Accessoires Laptop",
                                         "Protection Écran",
                                         "Coques & Étuis",
                                         "Chargeurs & Câbles",
                                         "Écouteurs & Audio",
                                         "Stockage & Mémoire"};
    return list;
}

// Fields are name, SKU, category name, sale price, cost price and initial stock, in SeedProduct's
// field order. The first entry sells at 380 against a cost of 280, a margin of 100, with 3 in
// stock. Prices are doubles, so fractional costs such as 1.5 and 0.5 are kept as written.
const QList<SeedProduct>& products() {
    // The SKU, not the name, is the duplicate key: seedProducts skips any entry whose SKU a stored
    // product already has. It also skips a later entry here that repeats an earlier entry's SKU,
    // because each inserted SKU is recorded as it goes.
    static const QList<SeedProduct> list{
        // Écrans iPhone
        {"Écran iPhone 15 Pro Max OLED", "SCR-I15PM-OLED", "Écrans iPhone", 380, 280, 3},
        {"Écran iPhone 15 Pro OLED", "SCR-I15P-OLED", "Écrans iPhone", 350, 250, 3},
        {"Écran iPhone 14 Pro Max OLED", "SCR-I14PM-OLED", "Écrans iPhone", 320, 230, 5},
        {"Écran iPhone 14 Pro OLED", "SCR-I14P-OLED", "Écrans iPhone", 290, 200, 5},
        {"Écran iPhone 13 Pro Max OLED", "SCR-I13PM-OLED", "Écrans iPhone", 260, 180, 5},
        {"Écran iPhone 13 Pro OLED", "SCR-I13P-OLED", "Écrans iPhone", 240, 160, 8},
        {"Écran iPhone 13 OLED", "SCR-I13-OLED", "Écrans iPhone", 200, 130, 8},
        {"Écran iPhone 12 Pro Max OLED", "SCR-I12PM-OLED", "Écrans iPhone", 220, 150, 5},
        {"Écran iPhone 12/12 Pro OLED", "SCR-I12-OLED", "Écrans iPhone", 180, 110, 10},
        {"Écran iPhone 11 LCD", "SCR-I11-LCD", "Écrans iPhone", 120, 70, 15},
        {"Écran iPhone XS Max OLED", "SCR-IXSM-OLED", "Écrans iPhone", 160, 100, 5},
        {"Écran iPhone XR LCD", "SCR-IXR-LCD", "Écrans iPhone", 100, 55, 10},
        {"Écran iPhone X OLED", "SCR-IX-OLED", "Écrans iPhone", 140, 85, 5},
        {"Écran iPhone 8 Plus LCD", "SCR-I8P-LCD", "Écrans iPhone", 80, 40, 10},
        {"Écran iPhone 8 LCD", "SCR-I8-LCD", "Écrans iPhone", 70, 35, 12},
        {"Écran iPhone 7 Plus LCD", "SCR-I7P-LCD", "Écrans iPhone", 75, 38, 8},
        {"Écran iPhone 7 LCD", "SCR-I7-LCD", "Écrans iPhone", 60, 30, 10},
        // Écrans Samsung
        {"Écran Samsung S24 Ultra AMOLED", "SCR-S24U-AMOLED", "Écrans Samsung", 400, 300, 3},
        {"Écran Samsung S23 Ultra AMOLED", "SCR-S23U-AMOLED", "Écrans Samsung", 360, 260, 3},
        {"Écran Samsung S22 Ultra AMOLED", "SCR-S22U-AMOLED", "Écrans Samsung", 320, 230, 5},
        {"Écran Samsung S21 Ultra AMOLED", "SCR-S21U-AMOLED", "Écrans Samsung", 280, 200, 5},
        {"Écran Samsung A54 AMOLED", "SCR-A54-AMOLED", "Écrans Samsung", 160, 100, 8},
        {"Écran Samsung A34 AMOLED", "SCR-A34-AMOLED", "Écrans Samsung", 140, 85, 8},
        {"Écran Samsung A14 LCD", "SCR-A14-LCD", "Écrans Samsung", 80, 45, 10},
        // Batteries
        {"Batterie iPhone 15 Pro Max", "BAT-I15PM", "Batteries", 85, 45, 10},
        {"Batterie iPhone 14 Pro Max", "BAT-I14PM", "Batteries", 80, 42, 10},
        {"Batterie iPhone 13 Pro Max", "BAT-I13PM", "Batteries", 75, 40, 12},
        {"Batterie iPhone 13/13 Pro", "BAT-I13", "Batteries", 70, 36, 15},
        {"Batterie iPhone 12 Pro Max", "BAT-I12PM", "Batteries", 70, 36, 12},
        {"Batterie iPhone 12/12 Pro", "BAT-I12", "Batteries", 65, 32, 15},
        {"Batterie iPhone 11 Pro Max", "BAT-I11PM", "Batteries", 65, 32, 10},
        {"Batterie iPhone 11", "BAT-I11", "Batteries", 55, 28, 20},
        {"Batterie iPhone XS Max", "BAT-IXSM", "Batteries", 60, 30, 10},
        {"Batterie iPhone X/XS", "BAT-IX", "Batteries", 50, 25, 15},
        {"Batterie Samsung S24 Ultra", "BAT-S24U", "Batteries", 85, 48, 8},
        {"Batterie Samsung S23 Ultra", "BAT-S23U", "Batteries", 80, 45, 8},
        {"Batterie Samsung A54", "BAT-A54", "Batteries", 60, 30, 12},
        // Connecteurs de Charge
        {"Port charge iPhone 15", "CHG-I15", "Connecteurs de Charge", 45, 20, 10},
        {"Port charge iPhone 14 Pro", "CHG-I14P", "Connecteurs de Charge", 45, 20, 10},
        {"Port charge iPhone 13", "CHG-I13", "Connecteurs de Charge", 40, 18, 12},
        {"Port charge iPhone 12", "CHG-I12", "Connecteurs de Charge", 40, 18, 12},
        {"Port charge Samsung S24", "CHG-S24", "Connecteurs de Charge", 40, 18, 10},
        {"Port charge Samsung A54", "CHG-A54", "Connecteurs de Charge", 35, 15, 15},
        // Caméras
        {"Caméra arrière iPhone 15 Pro", "CAM-I15P-R", "Caméras", 150, 100, 5},
        {"Caméra arrière iPhone 14 Pro", "CAM-I14P-R", "Caméras", 130, 85, 5},
        {"Caméra arrière iPhone 13 Pro", "CAM-I13P-R", "Caméras", 110, 70, 5},
        {"Caméra avant iPhone 13/14", "CAM-I13-F", "Caméras", 60, 30, 8},
        {"Caméra arrière Samsung S24", "CAM-S24-R", "Caméras", 120, 80, 5},
        // Coques & Étuis
        {"Coque silicone iPhone 15", "COQ-I15-SIL", "Coques & Étuis", 25, 8, 30},
        {"Coque silicone iPhone 14", "COQ-I14-SIL", "Coques & Étuis", 25, 8, 30},
        {"Coque antichoc iPhone 15", "COQ-I15-AC", "Coques & Étuis", 35, 12, 25},
        {"Coque transparente universelle", "COQ-UNIV-TR", "Coques & Étuis", 12, 4, 50},
        {"Étui portefeuille iPhone", "ETU-I-PRTF", "Coques & Étuis", 30, 10, 20},
        // Protection Écran
        {"Verre trempé iPhone 15 Pro Max", "VTR-I15PM", "Protection Écran", 15, 3, 80},
        {"Verre trempé iPhone 14 Pro", "VTR-I14P", "Protection Écran", 15, 3, 80},
        {"Verre trempé iPhone 13/14", "VTR-I13", "Protection Écran", 12, 3, 80},
        {"Verre trempé Samsung S24", "VTR-S24", "Protection Écran", 15, 3, 60},
        {"Verre trempé universel 6.5\"", "VTR-UNIV-65", "Protection Écran", 8, 2, 100},
        {"Film hydrogel universel", "FLM-HYDRO", "Protection Écran", 10, 2, 100},
        // Chargeurs & Câbles
        {"Câble Lightning 1m", "CBL-LTN-1M", "Chargeurs & Câbles", 12, 3, 60},
        {"Câble Lightning 2m", "CBL-LTN-2M", "Chargeurs & Câbles", 20, 5, 40},
        {"Câble USB-C 1m", "CBL-USBC-1M", "Chargeurs & Câbles", 15, 4, 60},
        {"Câble USB-C 2m", "CBL-USBC-2M", "Chargeurs & Câbles", 20, 5, 40},
        {"Chargeur 20W USB-C", "CHR-20W", "Chargeurs & Câbles", 35, 15, 30},
        {"Chargeur 65W USB-C", "CHR-65W", "Chargeurs & Câbles", 45, 22, 15},
        {"Chargeur sans fil 15W", "CHR-QI-15W", "Chargeurs & Câbles", 40, 18, 20},
        {"Chargeur voiture USB-C", "CHR-CAR-USBC", "Chargeurs & Câbles", 25, 9, 25},
        {"Câble MagSafe Apple", "CBL-MAGSAFE", "Chargeurs & Câbles", 45, 25, 10},
        // Écouteurs & Audio
        {"Écouteurs filaires Lightning", "AUD-LTN", "Écouteurs & Audio", 30, 12, 25},
        {"Écouteurs filaires USB-C", "AUD-USBC", "Écouteurs & Audio", 30, 12, 25},
        {"Écouteurs Bluetooth TWS", "AUD-TWS", "Écouteurs & Audio", 45, 20, 20},
        {"Adaptateur Lightning Jack", "ADP-LTN-JACK", "Écouteurs & Audio", 12, 4, 40},
        {"Adaptateur USB-C Jack", "ADP-USBC-JACK", "Écouteurs & Audio", 10, 3, 50},
        // Outils & Équipements
        {"Kit outils réparation iPhone", "TOOL-IP-KIT", "Outils & Équipements", 35, 15, 10},
        {"Kit outils universel", "TOOL-UNIV", "Outils & Équipements", 45, 20, 8},
        {"Ventouse écran", "TOOL-VENT", "Outils & Équipements", 5, 2, 30},
        {"Spudger plastique (x5)", "TOOL-SPUD", "Outils & Équipements", 5, 1.5, 40},
        {"Tournevis Pentalobe", "TOOL-PENTA", "Outils & Équipements", 8, 3, 25},
        {"Tournevis Tri-wing", "TOOL-TRIWING", "Outils & Équipements", 8, 3, 25},
        {"Adhésif double face écran", "TOOL-ADH-SCR", "Outils & Équipements", 4, 1, 100},
        {"Adhésif batterie", "TOOL-ADH-BAT", "Outils & Équipements", 3, 0.5, 100},
        {"Alcool isopropylique 250ml", "TOOL-IPA", "Outils & Équipements", 15, 6, 20},
        {"Tapis antistatique", "TOOL-MAT", "Outils & Équipements", 25, 10, 12},
        // Stockage & Mémoire
        {"Carte mémoire 64Go", "MEM-SD-64", "Stockage & Mémoire", 20, 9, 30},
        {"Carte mémoire 128Go", "MEM-SD-128", "Stockage & Mémoire", 30, 14, 25},
        {"Carte mémoire 256Go", "MEM-SD-256", "Stockage & Mémoire", 45, 22, 15},
        {"Clé USB-C 64Go", "USB-C-64", "Stockage & Mémoire", 15, 7, 30},
        {"Clé USB-C 128Go", "USB-C-128", "Stockage & Mémoire", 25, 12, 25},
    };
    // Like the other lists, this hands out the one shared static; callers iterate it in place, and
    // nothing here ever changes it after construction.
    return list;
}

} // namespace kelvaro::seed
