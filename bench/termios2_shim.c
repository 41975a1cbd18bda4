/* Preloaded into vektnc under qemu-user for the instruction counts only (scripts/bench-
 * instructions): qemu 7.2 lacks the termios2 ioctls (TCGETS2, TCSETS2, TCSETSW2, TCSETSF2) that
 * the serial device sets its line through, so they are answered here through the plain termios
 * ones, the speed as one of the standard rates. Every other request goes to the kernel as it
 * is. The few instructions this adds to each ioctl fall in every run alike. */
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <errno.h>
#include <stdarg.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static const struct {
    unsigned code;
    unsigned rate;
} rates[] = {{B0, 0},         {B50, 50},         {B75, 75},         {B110, 110},
             {B134, 134},     {B150, 150},       {B200, 200},       {B300, 300},
             {B600, 600},     {B1200, 1200},     {B1800, 1800},     {B2400, 2400},
             {B4800, 4800},   {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
             {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}};

static long kernel(int fd, unsigned long request, void* argument) {
    return syscall(SYS_ioctl, fd, request, argument);
}

static unsigned rateOf(unsigned code) {
    for (size_t i = 0; i < sizeof rates / sizeof rates[0]; ++i)
        if (rates[i].code == code) return rates[i].rate;
    return 0;
}

static int codeOf(unsigned rate, unsigned* code) {
    for (size_t i = 0; i < sizeof rates / sizeof rates[0]; ++i) {
        if (rates[i].rate == rate) {
            *code = rates[i].code;
            return 1;
        }
    }
    return 0;
}

int ioctl(int fd, unsigned long request, ...) {
    va_list list;
    va_start(list, request);
    void* argument = va_arg(list, void*);
    va_end(list);
    if (request == TCGETS2) {
        struct termios plain;
        if (kernel(fd, TCGETS, &plain) != 0) return -1;
        struct termios2* settings = argument;
        memset(settings, 0, sizeof *settings);
        settings->c_iflag = plain.c_iflag;
        settings->c_oflag = plain.c_oflag;
        settings->c_cflag = plain.c_cflag;
        settings->c_lflag = plain.c_lflag;
        settings->c_line = plain.c_line;
        memcpy(settings->c_cc, plain.c_cc, sizeof plain.c_cc);
        settings->c_ispeed = settings->c_ospeed = rateOf(plain.c_cflag & CBAUD);
        return 0;
    }
    if (request == TCSETS2 || request == TCSETSW2 || request == TCSETSF2) {
        const struct termios2* settings = argument;
        struct termios plain;
        memset(&plain, 0, sizeof plain);
        plain.c_iflag = settings->c_iflag;
        plain.c_oflag = settings->c_oflag;
        plain.c_cflag = settings->c_cflag & ~(tcflag_t)(CBAUD | (CBAUD << IBSHIFT));
        plain.c_lflag = settings->c_lflag;
        plain.c_line = settings->c_line;
        memcpy(plain.c_cc, settings->c_cc, sizeof plain.c_cc);
        unsigned code = settings->c_cflag & CBAUD;
        if (code == BOTHER && !codeOf(settings->c_ospeed, &code)) {
            errno = EINVAL;
            return -1;
        }
        plain.c_cflag |= code;
        const unsigned long plainRequest = request == TCSETS2    ? TCSETS
                                           : request == TCSETSW2 ? TCSETSW
                                                                 : TCSETSF;
        return (int)kernel(fd, plainRequest, &plain);
    }
    return (int)kernel(fd, request, argument);
}
