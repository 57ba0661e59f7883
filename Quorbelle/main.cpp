#include "Quorbelle/UI/QuorbelleApp.h"

int main(int argc, char** argv) { return qb::runQuorbelle(argc, argv); }
