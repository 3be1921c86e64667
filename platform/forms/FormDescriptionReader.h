// Reads a form description: a text of nested `object Name: TClass … end` blocks with one
// `Property = value` per line. Creates the components in description order, sets their
// properties in the order listed, stores each in the form's field of its name and binds the
// handlers named.
#pragma once

#include <string_view>

namespace kv {

class TForm;

class FormDescriptionReader {
public:
    static void Load(TForm& form, std::string_view className);
};

} // namespace kv
