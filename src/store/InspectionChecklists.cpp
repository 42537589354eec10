/*
 * Holds six fixed checklists as static tables of category, item text and mandatory flag, and turns
 * the one chosen by device type into a fresh list of InspectionItem values.
 * getDefaultInspectionChecklist picks the table by exact name, and copyOf converts it entry by
 * entry in table order, so each call returns an independent list the caller may edit. The tables
 * list each category's items together, which keeps items of one category adjacent in the result.
 */
#include "store/InspectionChecklists.h"

#include <cstddef>

namespace kelvaro {

namespace {

// One table entry; both texts point at string literals that live for the whole run.
struct Check {
    const char* category;
    const char* name;
    bool mandatory;
};

// 20 items over seven categories, 7 of them mandatory; also the list returned for any unrecognised
// device type.
const Check kSmartphone[] = {
    {"Display", "Screen displays properly (no dead pixels, lines, or discoloration)", true},
    {"Display", "Touch screen responds accurately across all areas", true},
    {"Display", "Screen brightness adjusts properly", false},
    {"Display", "No cracks or scratches on screen", true},
    {"Audio", "Earpiece speaker works", false},
    {"Audio", "Loudspeaker works", false},
    {"Audio", "Microphone records clearly", false},
    {"Connectivity", "WiFi connects and functions", false},
    {"Connectivity", "Bluetooth pairs and connects", false},
    {"Connectivity", "Cellular signal reception", false},
    {"Battery", "Battery charges properly", true},
    {"Battery", "Battery holds charge", false},
    {"Camera", "Front camera captures images", false},
    {"Camera", "Rear camera captures images", false},
    {"Camera", "Camera flash works", false},
    {"Buttons & Ports", "Power button functions", true},
    {"Buttons & Ports", "Volume buttons function", false},
    {"Buttons & Ports", "Charging port works", true},
    {"Physical Condition", "No physical damage to body", true},
    {"Physical Condition", "No water damage indicators triggered", false},
};

// 16 items, 8 of them mandatory; unlike the smartphone list, the WiFi check is mandatory here.
const Check kTablet[] = {
    {"Display", "Screen displays properly (no dead pixels, lines)", true},
    {"Display", "Touch screen responds accurately", true},
    {"Display", "Screen brightness adjusts properly", false},
    {"Display", "No cracks or scratches on screen", true},
    {"Audio", "Speakers work properly", false},
    {"Audio", "Microphone records clearly", false},
    {"Connectivity", "WiFi connects and functions", true},
    {"Connectivity", "Bluetooth pairs and connects", false},
    {"Battery", "Battery charges properly", true},
    {"Battery", "Battery holds charge", false},
    {"Camera", "Front camera works", false},
    {"Camera", "Rear camera works", false},
    {"Buttons & Ports", "Power button functions", true},
    {"Buttons & Ports", "Volume buttons function", false},
    {"Buttons & Ports", "Charging port works", true},
    {"Physical Condition", "No physical damage to body", true},
};

// 31 items, 10 of them mandatory; the only table with Disc Drive and Controller sections.
const Check kGamingConsole[] = {
    {"Power", "Console powers on", true},
    {"Power", "No beeping/blinking error codes", true},
    {"Power", "Console boots to home screen", true},
    {"Power", "No overheating/auto shutdown", true},
    {"Video", "HDMI output works", true},
    {"Video", "No graphical artifacts on screen", true},
    {"Video", "Resolution settings work", false},
    {"Audio", "Audio output via HDMI works", false},
    {"Audio", "Controller audio jack works", false},
    {"Disc Drive", "Disc drive accepts discs", false},
    {"Disc Drive", "Disc drive reads discs", false},
    {"Disc Drive", "Disc drive ejects properly", false},
    {"Disc Drive", "No unusual disc drive noises", false},
    {"Storage", "Internal storage recognized", true},
    {"Storage", "Can install/download games", false},
    {"Storage", "USB ports work", false},
    {"Connectivity", "WiFi connects properly", false},
    {"Connectivity", "Ethernet port works", false},
    {"Connectivity", "Can sign into online services", false},
    {"Connectivity", "Bluetooth/controller pairing works", true},
    {"Controller", "Controller connects/pairs", false},
    {"Controller", "Controller buttons responsive", false},
    {"Controller", "Joysticks no drift", false},
    {"Controller", "Controller charges properly", false},
    {"Controller", "Triggers/bumpers work", false},
    {"Cooling", "Fan spins and works", true},
    {"Cooling", "No excessive fan noise", false},
    {"Cooling", "Vents not blocked/clean", false},
    {"Physical Condition", "No physical damage to case", true},
    {"Physical Condition", "All screws present", false},
    {"Physical Condition", "No liquid damage signs", false},
};

// 24 items, 12 of them mandatory.
const Check kLaptop[] = {
    {"Display", "Screen displays properly", true},
    {"Display", "No dead pixels or lines", true},
    {"Display", "Screen hinges work properly", true},
    {"Display", "Backlight works uniformly", false},
    {"Input", "All keyboard keys work", true},
    {"Input", "Trackpad responds properly", true},
    {"Input", "Trackpad buttons work", false},
    {"Power", "Powers on properly", true},
    {"Power", "Charges with AC adapter", true},
    {"Power", "Battery holds charge", false},
    {"Power", "Battery percentage accurate", false},
    {"Ports", "USB ports work", false},
    {"Ports", "Charging port secure", true},
    {"Ports", "HDMI/video output works", false},
    {"Ports", "Audio jack works", false},
    {"Connectivity", "WiFi connects properly", true},
    {"Connectivity", "Bluetooth works", false},
    {"Audio", "Speakers work", false},
    {"Audio", "Microphone works", false},
    {"Camera", "Webcam works", false},
    {"Cooling", "Fan works properly", true},
    {"Cooling", "No overheating", true},
    {"Physical Condition", "No physical damage", true},
    {"Physical Condition", "All screws present", false},
};

// 15 items, 8 of them mandatory; the only table with a Hardware category.
const Check kDesktop[] = {
    {"Power", "Powers on properly", true},
    {"Power", "BIOS/POST screen displays", true},
    {"Power", "OS boots properly", true},
    {"Video", "Video output works", true},
    {"Ports", "All USB ports work", false},
    {"Audio", "Audio output works", false},
    {"Connectivity", "Network/Ethernet works", false},
    {"Connectivity", "WiFi works (if applicable)", false},
    {"Storage", "All drives detected", true},
    {"Hardware", "RAM fully detected", false},
    {"Hardware", "GPU works properly", false},
    {"Cooling", "CPU fan works", true},
    {"Cooling", "Case fans work", false},
    {"Cooling", "No overheating", true},
    {"Physical Condition", "No physical damage", true},
};

// 15 items, 8 of them mandatory; the only table with a Sensors category.
const Check kSmartwatch[] = {
    {"Display", "Screen displays properly", true},
    {"Display", "Touch responds accurately", true},
    {"Display", "No cracks on screen", true},
    {"Power", "Powers on", true},
    {"Power", "Charges properly", true},
    {"Power", "Battery holds charge", false},
    {"Connectivity", "Bluetooth connects", true},
    {"Connectivity", "WiFi works (if applicable)", false},
    {"Sensors", "Heart rate sensor works", false},
    {"Sensors", "GPS works (if applicable)", false},
    {"Buttons", "Buttons/crown function", true},
    {"Audio", "Speaker works", false},
    {"Audio", "Microphone works", false},
    {"Physical Condition", "Band attachment secure", false},
    {"Physical Condition", "No physical damage", true},
};

// Takes the array by reference so N is deduced as the table's length, letting one template serve
// all six tables without a separate size argument.
template <std::size_t N>
QList<InspectionItem> copyOf(const Check (&checks)[N]) {
    QList<InspectionItem> items;
    // Reserving N up front means the appends below never reallocate.
    items.reserve(qsizetype(N));
    for (const Check& check : checks) {
        InspectionItem item;
        // Converts from UTF-8 so the literal text reaches the item unchanged.
        item.item_name = QString::fromUtf8(check.name);
        item.category = QString::fromUtf8(check.category);
        // Only name, category and the mandatory flag come from the table; status, is_defective and
        // notes keep their defaults (empty, false, empty), which is what leaves each item
        // unchecked.
        item.is_mandatory = check.mandatory;
        items.append(item);
    }
    return items;
}

} // namespace

// Compares against exact, case-sensitive names: "Tablet" selects kTablet, while "tablet" or an
// empty string falls through to the smartphone list. The order of the tests does not matter, since
// at most one name can match.
QList<InspectionItem> getDefaultInspectionChecklist(const QString& deviceType) {
    if (deviceType == QLatin1String("Tablet")) {
        return copyOf(kTablet);
    }
    if (deviceType == QLatin1String("Gaming Console")) {
        return copyOf(kGamingConsole);
    }
    if (deviceType == QLatin1String("Laptop")) {
        return copyOf(kLaptop);
    }
    if (deviceType == QLatin1String("Desktop")) {
        return copyOf(kDesktop);
    }
    if (deviceType == QLatin1String("Smartwatch")) {
        return copyOf(kSmartwatch);
    }
    // Reached for "Smartphone" and for every name not tested above, so the smartphone table
    // doubles as the default.
    return copyOf(kSmartphone);
}

} // namespace kelvaro
