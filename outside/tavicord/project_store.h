// The stand-in's project store: "tavicord/projects.xml" in the per-user settings folder, a Projects
// document of the form the information answer has. Saves add components to a project (making the
// project when it is new) and answer a Results document with one result per component.
#pragma once

#include <string>

// The store's text; a store with one empty project "Default" when there is none yet.
std::string ReadProjectStore();
// Saves the components of every project of the request; with `overwrite` a component of the same
// name and type is replaced, without it the existing one stays and its result is an error. Gives the
// Results answer; a request that does not read gives one error result.
std::string SaveComponents(const std::string& request, bool overwrite);
// Keeps the request as the last collaboration edited ("tavicord/edited.xml") and answers one result.
std::string EditComponents(const std::string& request);
// A Results answer with one error for every answer (the "errors" behaviour).
std::string ErrorAnswer(const std::string& text);
