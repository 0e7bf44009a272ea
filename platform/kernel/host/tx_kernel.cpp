// Placeholder translation unit until the kernel lands.
