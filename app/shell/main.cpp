#include "app/shell/velmo_application.hpp"

int main(int argc, char** argv) { return velmo::runVelmo(argc, argv); }
