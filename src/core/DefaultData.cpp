/*
 * Copies the embedded bytes into a string on the first call and returns that same string
 * afterwards.
 */
#include "core/DefaultData.h"

#include <cstddef>

// Generated at configure time from resources/defaultData.dat.
extern const unsigned char kcube_default_data[];
extern const std::size_t kcube_default_data_size;

const std::string& defaultData() {
    // The explicit length keeps any zero bytes.
    static const std::string data(reinterpret_cast<const char*>(kcube_default_data), kcube_default_data_size);
    return data;
}
