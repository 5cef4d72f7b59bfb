#include "vellserial/px_dat.h"

px_string* px_create_px_string(uint64_t length)
{
    auto* string = new px_string{new char[length + 1](), length + 1};
    return string;
}

void px_destroy_px_string(px_string* string)
{
    if (string == nullptr)
        return;
    delete[] string->data;
    delete string;
}
