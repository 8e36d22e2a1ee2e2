#include "app/application.h"

int main(int argc, char** argv)
{
    return vexlo::run_application(argc, argv);
}
