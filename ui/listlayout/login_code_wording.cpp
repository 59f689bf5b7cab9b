/*
 * Puts "Copy " in front of the code as LoginSecret::displayCode writes it.
 */
#include "ui/listlayout/login_code_wording.hpp"

#include "core/content/login_secrets.hpp"

namespace velmo::LoginCodeWording {

std::string chip(std::string_view code) { return "Copy " + LoginSecret::displayCode(code); }

}  // namespace velmo::LoginCodeWording
