/*
 * Chooses a failure's wording by its runtime type, so one caught by value as std::exception loses
 * the store's words.
 */
#include "failuretext.h"

#include "storeerror.h"
#include "storefailurewords.h"

QString failureText(const std::exception& failure) {
    const auto* storeFailure = dynamic_cast<const store::StoreError*>(&failure);
    // Both texts are decoded as UTF-8.
    return QString::fromStdString(storeFailure != nullptr ? storeFailureInWords(*storeFailure)
                                                          : std::string(failure.what()));
}
