// The reference for the start-up benchmark: a C++ program as a C++ program
// is usually built, which pauses a second as the door does and then writes.
#include <chrono>
#include <iostream>
#include <thread>

int main()
{
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::cout << "hello" << std::endl;
}
