@echo off
rem Launches three games of the demo database and runs Brindlow's jobs,
rem showing the run log after each launch.
cd /d "%~dp0"
Quorvel.exe db=Demo fn="Space Courier.adf" wait=1
type Quorvel.log
echo.
Quorvel.exe db=Demo id=3 wait=1
type Quorvel.log
echo.
Quorvel.exe db=Demo fn="Marble Run.zip" wait=1
type Quorvel.log
echo.
Brindlow.exe
echo Brindlow ended with status %ERRORLEVEL%
pause
