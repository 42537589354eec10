#pragma once

#include <QList>
#include <QString>

// The demonstration catalogue of a mobile-device repair shop, in seed order: what
// SeedRepository adds to an empty catalogue. Texts are French; device and brand names are
// written as their makers write them (a `"` in a name is the inch sign).
namespace kelvaro::seed {

struct SeedModel {
    const char* brand;
    const char* name;
    const char* deviceType; // the local vocabulary
};

struct SeedDefect {
    const char* name;
    const char* category;
    double defaultPrice;
    int estimatedTime; // minutes
    const char* description;
};

struct SeedProduct {
    const char* name;
    const char* sku;
    const char* category;
    double price;
    double costPrice;
    int stock;
};

const QList<const char*>& brands();
const QList<SeedModel>& models();
const QList<const char*>& defectCategories();
const QList<SeedDefect>& defects();
const QList<const char*>& productCategories();
const QList<SeedProduct>& products();

} // namespace kelvaro::seed
