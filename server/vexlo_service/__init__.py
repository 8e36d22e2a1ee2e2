"""Reference cloud service for Vexlo: accounts, encrypted clip sync, files and realtime notices."""
